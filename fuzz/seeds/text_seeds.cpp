// Seeds of the readers of text: settings, strings, shortcuts, JSON, outlines, 3D meshes and figures.

#include "base/math/qk_rect.h"
#include "base/math/qk_vector3.h"
#include "base/math/rgb_color.h"
#include "base/message/qk_message.h"
#include "figure/figure_gzip.h"
#include "fuzz/seeds/seed_maker.h"
#include "tests/engine/support/file_fixtures.h"
#include "tests/figure/support/figure_fixtures.h"
#include "tests/gui/keys/sample_bindings.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;

// Sets values of several types, and messages two levels deep, then lets QK_Message write the file
// itself, so the seed follows the format as it changes.
void Settings(const SeedFolder& seeds) {
    QK_Message message;
    message.Set("Name", "A \"quoted\"\nname");
    message.Set("Count", 12);
    message.Set("Scale", 0.25f);
    message.Set("Colour", rgb_color{1, 2, 3, 255});
    message.Set("Frame", QK_Rect(1, 2, 30, 40));
    message.Set("Place", QK_Vector3(1, -2, 3.5f));
    message.GetOrAddMessage("Window")->Set("Open", true);
    message.GetOrAddMessage("Window")->GetOrAddMessage("Inner")->Set("Depth", 2);
    // Must outlive AddFile, which reads the saved file from this folder.
    const TempDir folder;
    message.Save(folder.Path("a.settings").c_str());
    seeds.AddFile("nested.settings", folder.Path("a.settings"));
}

void Strings(const SeedFolder& seeds) {
    // A UTF-8 byte order mark, both kinds of line end, a line without an equals sign, an empty
    // value, a key without its leading slash, a value with an equals sign in it, and a last line
    // left open.
    seeds.Add("de.txt",
              "\xEF\xBB\xBF/Strings/OK=Gut\r\na comment\n/Strings/Empty=\nStrings/Top=x=y\n/Strings/Locale=DE");
}

void Shortcuts(const SeedFolder& seeds) {
    seeds.Add("sample.json", SampleBindings());
    seeds.Add("platforms.json", FileJson(3, {ActionJson("A", "Q", "alt", R"("boundKey_FR": "a", "platform": "mac",)"),
                                             GroupJson("G", {ActionJson("B", "QK_KEY_F6")})}));
}

void Json(const SeedFolder& seeds) {
    seeds.Add("values.json", R"({"a": [1, -2.5e3, true, null, "x\u00e9\n"], "b": {"c": {}, "d": []}, "": 0})");
    seeds.Add("shortcuts.json", SampleBindings());
}

void Outlines(const SeedFolder& seeds) {
    seeds.Add("drawing.svg", kDrawing);
}

void Illustrator(const SeedFolder& seeds) {
    seeds.Add("artwork.ai", kArtwork);
}

void Obj(const SeedFolder& seeds) {
    seeds.Add("cube.obj", kCube);
    // With one vt and one vn, the 9s of the first face point past the lists. With five vertices,
    // -1 -2 -3 mean 5, 4 and 3. One face has only two corners, and the last has one that is no
    // number.
    seeds.Add("fan.obj",
              "mtllib paint.mtl\nv 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nvt 0.25 0.25\nvn 0 0 5\n"
              "usemtl Orange\nf 1/1/1 2//1 3/1 4/9/9 5\nf 1 2\nf -1 -2 -3\ng part\ns 1\nf 1 2 3 x 4");
}

void Mtl(const SeedFolder& seeds) {
    // The first Kd comes before any newmtl, and the material's name holds a space.
    seeds.Add("paint.mtl", "Kd 0 0 0\nnewmtl Orange peel\n  Kd 1 0.5 0\nKa 0.1 0.1 0.1\nd 0.5\nmap_Kd peel.png\n");
}

void Off(const SeedFolder& seeds) {
    // Five vertices, then five faces where the header counts three. One face has no corners, one
    // names vertex 7 although the last is 4, and one has a number after its corners.
    const std::string body = "1 2 3\n-1 0 0\n.5 0 1\n0 1 0\n0 0 1\n5 0 1 2 3 4\n0\n3 0 1 7\n3 0 1 2 255\n3 1 2 3\n";
    seeds.Add("model.off", "OFF\n# counts\n5 3 0\n" + body);
    seeds.Add("counts_on_first_line.off", "OFF 5 3 0\n" + body);
}

void Figure(const SeedFolder& seeds) {
    seeds.Add("arm.zl3", ArmFigureText());
    seeds.Add("chain.zl3", ChainFigureText(3, 3));
    std::string packed;
    Gzip(ArmFigureText(), &packed);
    // Passed as a string with its length, so zero bytes in the gzip data are kept.
    seeds.Add("arm.zlz", packed);
}

const SeedRegistration kSeeds[] = {
    {"settings", Settings}, {"strings", Strings}, {"shortcuts", Shortcuts},
    {"json", Json},         {"svg", Outlines},    {"illustrator", Illustrator},
    {"obj", Obj},           {"mtl", Mtl},         {"off", Off},
    {"figure", Figure},
};

}  // namespace
