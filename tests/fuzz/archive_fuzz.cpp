// The game's ".dat" archives: the directory, then every entry, stored or deflated in chunks.
#include "tests/fuzz/fuzz_target.h"

#include "core/byte_reader.h"
#include "core/dat_archive.h"
#include "tests/support/dat_writer.h"

namespace fuzzing {

std::vector<Reader> makeReaders() {
    using testing_support::DatWriter;
    const std::string text = "[BeginCar] civic\nVALUE 25000\n[EndCar]\n";
    // 3000 bytes are not a multiple of the 1024 given to compressed() below: two full 1024s leave
    // 952 over.
    const Bytes pattern(3000, 7);
    return {
        {"archive",
         [](const Bytes& input) {
             // A core::ParseError from one call skips the calls after it, so readAll() is reached
             // only when opening the archive and both calls for the named entry did not throw.
             refusing([&] {
                 const core::DatArchive archive(scratchFile(input, ".dat"));
                 archive.contains("scripts/cars.txt");
                 archive.read("scripts/cars.txt");
                 archive.readAll();
             });
         },
         made({DatWriter().stored("scripts/cars.txt", text).compressed("ui/main.ui", text).bytes(),
          DatWriter().compressed("data/pattern.bin", pattern, 1024).stored("empty.txt", "").bytes(), DatWriter().bytes()})},
    };
}

}  // namespace fuzzing
