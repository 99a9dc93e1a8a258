// The menus' 3D views' world in tests: a game folder with the five archives they mount, props
// under the names the views load (each a tree of the small prop's panels with the named nodes the
// views look for), atmospheres, an environment cube and small complete cars.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "gamedata/boh_node.h"
#include "tests/support/boh_node.h"
#include "tests/support/dat_writer.h"
#include "tests/support/dds_texture.h"
#include "tests/support/small_car.h"
#include "tests/support/small_prop.h"
#include "tests/support/temp_dir.h"

namespace menu_view_testing {

using Entries = std::map<std::string, std::vector<unsigned char>>;

// A prop node showing the small prop's red post panel (x -1..0, y 0..2, facing z).
inline assets::BohNode panelNode(const std::string& name, float x = 0, float y = 0, float z = 0) {
    return testing_support::placed(testing_support::makeBohMeshNode(name, "sign_post"), x, y, z);
}

// A model tree: a root without a mesh holding the given children.
inline assets::BohNode propTree(const std::string& name, std::vector<assets::BohNode> children) {
    assets::BohNode root = testing_support::makeBohMeshNode(name, "none");
    root.children = std::move(children);
    return root;
}

class MenuViewGame {
public:
    MenuViewGame() {
        // The small prop's meshes, materials and textures, shared by every prop below.
        for (auto& [name, bytes] : testing_support::makeSmallProp().entries)
            if (name.rfind("models\\", 0) != 0)
                archives["models.dat"][name] = bytes;
        for (const char* archive : {"ui.dat", "textures.dat", "cartextures.dat", "mesh.dat"})
            archives[archive];
    }

    std::string folder() const { return dir.path().string(); }

    void addProp(const assets::BohNode& tree) {
        archives["models.dat"]["models\\" + core::toLower(tree.name) + ".boh"] = testing_support::writeBoh(tree);
    }
    // A prop of one panel per named node.
    void addPanels(const std::string& name, const std::vector<std::string>& nodes = {"body"}) {
        std::vector<assets::BohNode> children;
        for (const auto& node : nodes)
            children.push_back(panelNode(node));
        addProp(propTree(name, children));
    }
    // "atmospheres\<name>.atm" with a red ambient light and the environment cube "menu_env".
    void addAtmosphere(const std::string& name) {
        archives["ui.dat"]["atmospheres\\" + name + ".atm"] =
            testing_support::toBytes("AmbientColour 255 0 0\nEnvmap menu_env\n");
        archives["textures.dat"]["textures\\menu_env.dds"] = testing_support::writeDds(
            testing_support::makeDdsTexture(assets::DdtFormat::dxt1, 8, 8, 1, 6));
    }
    // The small car under another name; its shared archives join the view's.
    void addCar(const std::string& name) {
        testing_support::SmallCar car = testing_support::makeSmallCar();
        car.name = name;
        const std::string owner = "[BeginCar] " + car.name;
        if (const auto at = car.carDefs.find("[BeginCar] Vexa"); at != std::string::npos)
            car.carDefs.replace(at, 15, owner);
        cars.push_back(std::move(car));
    }
    // Every prop the views load, with the nodes they look for.
    void addEveryProp() {
        addPanels("orvel_city", {"OrvelCity_Root", "streets"});
        for (const char* district : {"ui_westanderson", "ui_sanricardo", "ui_campbellhills", "ui_downtown",
                                     "ui_orvelnorth", "ui_southside", "ui_eastorvel", "ui_tarnvale"})
            addPanels(district);
        addProp(propTree("ui_harbour_gui", {panelNode("outline", 0, 0, 0), panelNode("Route_Centre01", 500, 0, 700)}));
        addProp(propTree("ui_ring_gui", {panelNode("outline", 100, 0, 300), panelNode("outline2", 301, 50, 501)}));
        addPanels("showroom2", {"show_room1", "show_floor", "show_plinth", "resessft", "wall"});
        addPanels("scrapyard", {"scrapfloor1", "ssb_tree", "heap"});
        addPanels("rollingarage", {"wall"});
        addPanels("gen_shadow");
        addPanels("gen_neon");
        addPanels("arcade_shadow");
        addPanels("ROLLING_ROAD", {"ROLLINGFRONT", "ROLLINGREAR"});
        addPanels("outsidegarage");
    }

    // Writes the archives and the cars below the folder.
    void write() {
        std::string carDefs;
        for (auto car : cars) {
            carDefs += car.carDefs + "\n";
            for (auto& [archive, entries] : car.gameArchives)
                for (auto& [name, bytes] : entries)
                    archives[archive][name] = bytes;
            car.gameArchives.clear();
            testing_support::writeSmallCar(dir, car);
        }
        // Every car's definitions in the one "scripts.dat".
        if (!cars.empty())
            testing_support::DatWriter().stored("cardefs.txt", carDefs).write(dir, "scripts.dat");
        for (const auto& [archive, entries] : archives) {
            testing_support::DatWriter dat;
            for (const auto& [name, bytes] : entries)
                dat.stored(name, bytes);
            dat.write(dir, archive);
        }
    }

    testing_support::TempDir dir;
    std::map<std::string, Entries> archives;
    std::vector<testing_support::SmallCar> cars;
};

}  // namespace menu_view_testing
