#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "imports/decls.hpp"
#include "platform/path_text.hpp"
#include "search/walk.hpp"

namespace tv::imports {

ScanResult Scan(const Context& ctx, const std::vector<std::string>& roots, std::string_view exclude,
                std::size_t limit) {
  std::vector<std::string> paths;
  for (const auto& root : roots) {
    // A walk that fails part way keeps nothing of that root; the other roots still count.
    if (auto found = search::files(ctx, root, "*.java,*.php", exclude, limit))
      paths.insert(paths.end(), found->begin(), found->end());
    if (ctx.done()) return {{}, ctx.check()};
    // The walk leaves vendor folders out, so a PHP project's dependencies come in here, once.
    const std::filesystem::path vendorPath = platform::pathFromUtf8(root) / "vendor";
    const std::string vendor = platform::utf8Text(vendorPath);
    std::error_code ec;
    if (!std::filesystem::is_directory(vendorPath, ec)) continue;
    if (auto found = search::files(ctx, vendor, "*.php", "", limit))
      paths.insert(paths.end(), found->begin(), found->end());
  }

  std::mutex mu;  // guards `decls`, held for the append only
  std::vector<Decl> decls;
  std::atomic<std::size_t> next = 0;
  {
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::jthread> pool;
    for (unsigned w = 0; w < workers; ++w) {
      pool.emplace_back([&] {
        // Paths go out one at a time in listing order; none once the context has ended.
        while (!ctx.done()) {
          const std::size_t i = next.fetch_add(1);
          if (i >= paths.size()) return;
          auto found = ReadFileDecls(paths[i]);
          if (found.empty()) continue;
          std::lock_guard lock(mu);
          decls.insert(decls.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
        }
      });
    }
  }
  return {std::move(decls), ctx.check()};
}

}  // namespace tv::imports
