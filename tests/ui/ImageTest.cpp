// The image control ("Sprite"): where its picture comes from and its hit-test type.

#include <memory>
#include <string>

#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "core/TextureRegistry.h"
#include "ui/ControlFactory.h"
#include "ui/Image.h"

namespace {

using uitest::ButtonImages;
using uitest::Xml;

// Builds the image straight from its constructor, without the control factory, so these tests need
// no registered factories. The parsed XML lives only until the return; the checks then read an
// image whose source element is gone, so it must have taken what it needs while being constructed.
std::shared_ptr<Core::CImageFromXml> MakeImage(const std::string& text) {
    Xml xml(text);
    return std::make_shared<Core::CImageFromXml>("img", xml.root());
}

TEST(ImageTest, ThePictureComesFromTheListTheFileOrTheAtlas) {
    const ButtonImages& images = ButtonImages::Get();
    // The raw strings join to <atlas name="PATH"/>; the quotes next to the parentheses belong to
    // the XML.
    const std::string atlas = R"(<atlas name=")" + images.atlasPath + R"("/>)";
    Core::TextureSlot* file = Core::GetTextureByPath(images.filePath, false);
    Core::TextureSlot* sheet = get_atlas(images.atlasPath)->texture;
    // The expected slot is compared by address, so an equal picture in another slot fails. The
    // vertex count tells the sources apart too: 4 for a whole picture by id or file, 6 for an
    // atlas part, 0 when nothing was found.
    struct Case {
        std::string xml;
        Core::TextureSlot* texture;
        size_t vertices;
    };
    const Case cases[] = {
        {R"(<Sprite name="i"><texture id="bt_over"/></Sprite>)", ButtonImages::Surface("bt_over"), 4},
        {R"(<Sprite name="i"><texture path=")" + images.filePath + R"("/></Sprite>)", file, 4},
        {"<Sprite name=\"i\">" + atlas + R"(<texture id="o.png"/></Sprite>)", sheet, 6},
        // A file named beside an atlas part wins.
        {"<Sprite name=\"i\">" + atlas + R"(<texture id="o.png" path=")" + images.filePath + R"("/></Sprite>)", file,
         4},
        {"<Sprite name=\"i\">" + atlas + R"(<texture id="none.png"/></Sprite>)", nullptr, 0},
        {R"(<Sprite name="i"><texture id="bt_missing"/></Sprite>)", nullptr, 0},
        {R"(<Sprite name="i"><texture/></Sprite>)", nullptr, 0},
        {R"(<Sprite name="i"/>)", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto image = MakeImage(c.xml);
        EXPECT_EQ(image->GetGeometry()->texture(), c.texture);
        EXPECT_EQ(image->GetGeometry()->va().size(), c.vertices);
    }
    // The table checks only counts; this pins the size, with the third vertex of the file's
    // picture at (8, 8).
    auto file8 = MakeImage(R"(<Sprite name="i"><texture path=")" + images.filePath + R"("/></Sprite>)");
    EXPECT_EQ(file8->GetGeometry()->va()[2].position, glm::vec2(8, 8));
}

TEST(ImageTest, TheTextureChildSetsTheHitTestType) {
    // The child's value replaces the Sprite's even when it is not recognised: "texture" in lower
    // case gives None, not the Sprite's Texture. A child with an id but no "htt" leaves the
    // Sprite's value standing.
    const std::pair<const char*, Core::HTT> cases[] = {
        {R"(<Sprite name="i" htt="Texture"><texture id="bt_over" htt="Geometry"/></Sprite>)", Core::HTT::Geometry},
        {R"(<Sprite name="i"><texture id="bt_over" htt="GeometryMask"/></Sprite>)", Core::HTT::GeometryMask},
        {R"(<Sprite name="i"><texture id="bt_over" htt="Texture"/></Sprite>)", Core::HTT::Texture},
        {R"(<Sprite name="i" htt="Texture"><texture id="bt_over" htt="texture"/></Sprite>)", Core::HTT::None},
        {R"(<Sprite name="i" htt="Texture"><texture id="bt_over"/></Sprite>)", Core::HTT::Texture},
        // Without path or id the child's "htt" is not read.
        {R"(<Sprite name="i" htt="Geometry"><texture htt="Texture"/></Sprite>)", Core::HTT::Geometry},
    };
    // Called for its effect alone: "bt_over" has to exist before the images are built.
    ButtonImages::Get();
    for (const auto& [text, htt] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MakeImage(text)->GetGeometry()->GetHitTestType(), htt);
    }
}

TEST(ImageTest, TheFactoryBuildsSpritesWithTheirChildren) {
    ButtonImages::Get();
    Core::RegisterControlFactories();
    Xml xml(R"(<Sprite name="s"><texture id="bt_over"/><Objects><Sprite name="child"/></Objects></Sprite>)");
    // The factory returns the base type; the cast gives null if "Sprite" built another class.
    auto image = std::dynamic_pointer_cast<Core::CImageFromXml>(Core::CreateControl("Sprite", xml.root()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), "Sprite");
    EXPECT_EQ(uitest::ChildNames(image), std::vector<std::string>{"child"});
    EXPECT_EQ(image->GetGeometry()->texture(), ButtonImages::Surface("bt_over"));
}

}  // namespace
