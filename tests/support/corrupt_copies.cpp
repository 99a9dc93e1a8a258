/*
 * Feeds a parser damaged copies of one good byte sequence, first cut short and then with random
 * bytes overwritten. Each copy goes through one helper that accepts a normal return or a
 * ParseError and reports other standard exceptions. A failure does not stop the run, so one call
 * can report several bad copies.
 */
#include "tests/support/corrupt_copies.h"

#include "core/byte_reader.h"

#include <gtest/gtest.h>

#include <exception>
#include <random>
#include <string>

namespace testing_support {

namespace {

void tryParse(const std::vector<unsigned char>& bytes,
              const std::function<void(const std::vector<unsigned char>&)>& parse, const std::string& what) {
    try {
        parse(bytes);
    } catch (const core::ParseError&) {
    } catch (const std::exception& error) {
        ADD_FAILURE() << what << ": threw something other than core::ParseError: " << error.what();
    }
}

}  // namespace

void expectCorruptCopiesParseOrThrow(const std::vector<unsigned char>& good,
                                     const std::function<void(const std::vector<unsigned char>&)>& parse,
                                     int flippedCopies) {
    // Starts with an empty copy and stops one byte short of the full length, so the undamaged
    // input is not tried.
    for (std::size_t length = 0; length < good.size(); ++length)
        tryParse(std::vector<unsigned char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)), parse,
                 "truncated to " + std::to_string(length));
    if (good.empty())
        return;
    // A fixed seed keeps failures reproducible.
    std::mt19937 random(12345);
    // The empty case has returned by now; otherwise size() - 1 would wrap round to a huge upper
    // bound.
    std::uniform_int_distribution<std::size_t> place(0, good.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> flips(1, 4);
    for (int copy = 0; copy < flippedCopies; ++copy) {
        std::vector<unsigned char> bytes = good;
        const int count = flips(random);
        // Places can repeat and a drawn value can equal the old byte, so count is only an upper
        // limit on the changes.
        for (int i = 0; i < count; ++i)
            bytes[place(random)] = static_cast<unsigned char>(value(random));
        tryParse(bytes, parse, "copy " + std::to_string(copy) + " with changed bytes");
    }
}

}  // namespace testing_support
