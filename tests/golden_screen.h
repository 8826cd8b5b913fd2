// Test helper: a screen's text and attribute dumps against the expected files
// tests/screens/NAME.txt and NAME.attr.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace seeker::testing {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Compares `text` with NAME.txt and `attr` with NAME.attr; a screen without
// either file fails. SEEKER_UPDATE_SCREENS=1 writes both files instead.
inline void ExpectScreen(const std::string& text, const std::string& attr, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(SEEKER_TEST_DATA).parent_path() / "screens";
  if (std::getenv("SEEKER_UPDATE_SCREENS")) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".txt"), std::ios::binary) << text;
    std::ofstream(dir / (name + ".attr"), std::ios::binary) << attr;
    return;
  }
  for (const char* ext : {".txt", ".attr"})
    EXPECT_TRUE(std::filesystem::exists(dir / (name + ext))) << "no expected file " << name << ext;
  EXPECT_EQ(ReadFile(dir / (name + ".txt")), text) << "screen " << name << " was:\n" << text;
  EXPECT_EQ(ReadFile(dir / (name + ".attr")), attr) << "attributes of " << name << " were:\n" << attr;
}

}  // namespace seeker::testing
