#include <gtest/gtest.h>
TEST(cli_test, placeholder) {}
