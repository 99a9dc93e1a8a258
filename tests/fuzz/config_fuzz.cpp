// The program's TOML configuration files and the mods' "mod.toml" manifests.
#include "tests/fuzz/fuzz_target.h"

#include "core/config.h"
#include "core/layers.h"

namespace fuzzing {

std::vector<Reader> makeReaders() {
    return {
        {"configuration",
         [](const Bytes& input) {
             refusing([&] {
                 const toml::table table = core::parseConfig(textOf(input), "fuzz.toml");
                 table.for_each([](const toml::key&, const toml::node& node) {
                     core::configText(node);
                     core::configList(node);
                 });
             });
         },
         made({bytesOf("# front end\nwindow = 'main'\nscale = 1.5\nlanguages = ['english', 'german']\n"
                  "[screen]\nwidth = 1280\nfull = true\n[[movie]]\nname = \"intro\"\nskip = false\n"),
          bytesOf("3 = 'three'\n10 = \"ten\"\nlist = [1, 2.5, 'x', [true]]\n")})},
        {"mod manifest",
         [](const Bytes& input) {
             core::Mod mod;
             std::string error;
             core::parseModManifest(textOf(input), mod, &error);
         },
         made({bytesOf("id = 'bigger-wheels'\nname = 'Bigger wheels'\nversion = '1.2'\nauthor = 'Ann'\n"
                  "description = \"Wheels \\u00E9\"\nrequires = ['base-fixes']\nconflicts = ['small-wheels']\n")})},
    };
}

}  // namespace fuzzing
