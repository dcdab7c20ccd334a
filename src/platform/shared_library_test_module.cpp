// A module for the loader's test to find beside the test program.
extern "C" __attribute__((visibility("default"))) int talvoro_test_answer() {
  return 42;
}
