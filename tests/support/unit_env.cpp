// Every unit test starts with a silent terminal and a text store in its start-up state.
#include <gtest/gtest.h>

#include "corutils.h"
#include "kelutils.h"
#include "unit_env.h"

termprims nullprims() {
    return termprims{[](int, int) {}, [] {},   [] {},  [](const char *, int) {}, [] {}, nullptr,
                     nullptr,         nullptr, nullptr};
}

namespace {
class UnitEnv : public ::testing::Environment {
  public:
    void SetUp() override {
        termio = nullprims();
        resetstore();
        initcore();
    }
};
const auto *env = ::testing::AddGlobalTestEnvironment(new UnitEnv);
} // namespace
