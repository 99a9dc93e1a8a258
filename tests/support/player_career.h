// A test fixture: a career on tables built in code, with its crews, mates and player reset to
// the player alone in the crew (mate slot 0, "Player"). Each test picks its generator's seed
// and, when it needs others, the car models of the tables.
#pragma once

#include "career/career.h"
#include "core/crt_random.h"
#include "tests/support/career_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class PlayerCareerTest : public ::testing::Test {
protected:
    explicit PlayerCareerTest(std::uint32_t seed, const std::vector<std::string>& carModels = {"alpha", "beta"})
        : tables(careerTablesInCode(carModels)), random{seed} {}

    void SetUp() override {
        career.resetCrews();
        career.resetMates();
        career.resetPlayer();
        career.addMate(0, "Player");
    }

    CareerDataFixture tables;
    core::CrtRandom random;
    game::career::Career career{tables.data, random};
};

}  // namespace testing_support
