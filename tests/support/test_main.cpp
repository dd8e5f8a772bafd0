// The main of every test program. It takes the user's locale from the
// environment as the window does (QApplication calls setlocale(LC_ALL, "")),
// so that a run under LANG=tr_TR.UTF-8 meets what a Turkish store machine meets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
