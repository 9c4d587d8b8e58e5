/*
 * Finds the program under test, its emulator and the test files, with environment variables
 * overriding built-in paths, and reads expected outputs, rewriting them on request.
 */
#include "program.hpp"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

const char* setting(const char* name, const char* built) {
  const char* const value = std::getenv(name);
  return value != nullptr ? value : built;
}

}  // namespace

// The strings are static, so the returned pointers stay valid; an empty emulator runs the program
// directly, and nullptr ends the argument list.
std::array<char*, 3> program_command() {
  static std::string emulator = setting("INVENTORY_EMULATOR", PROGRAM_EMULATOR);
  static std::string program = setting("INVENTORY_PROGRAM", PROGRAM_PATH);
  if (emulator.empty()) {
    return {program.data(), nullptr, nullptr};
  }
  return {emulator.data(), program.data(), nullptr};
}

std::string test_file(const char* name, const char* built) {
  const char* const folder = std::getenv("INVENTORY_TEST_FILES");
  return folder != nullptr ? std::string(folder) + "/" + name : built;
}

// A missing file reads as empty; with INVENTORY_UPDATE_EXPECTED set, a differing file is rewritten
// and actual is returned, so the comparison passes.
std::string expected_file(const std::string& path, const std::string& actual) {
  std::string expected;
  if (std::ifstream file{path, std::ios::binary}) {
    expected.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  if (std::getenv("INVENTORY_UPDATE_EXPECTED") == nullptr || expected == actual) {
    return expected;
  }
  if (!(std::ofstream{path, std::ios::binary} << actual)) {
    std::cerr << "could not rewrite " << path << "\n";
    return expected;
  }
  std::cerr << "rewrote " << path << "\n";
  return actual;
}
