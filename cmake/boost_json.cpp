// Boost.JSON compiled into the Windows build, where no Boost library is built for the target.
#include <boost/json/src.hpp>
