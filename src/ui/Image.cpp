/*
 * Fills a node's geometry with one picture, chosen by the element's "texture" child, entirely in
 * the constructor. The source is settled first, as a list entry, a file or an atlas part, and the
 * "htt" mode is set afterwards. Without a "texture" child that has a path or an id, neither step
 * runs.
 */
#include "ui/Image.h"

#include <rapidxml.hpp>

#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/TextureRegistry.h"

namespace Core {

CImageFromXml::CImageFromXml(const std::string& name, XmlNode* xml) : CControl(name, xml) {
    if (!xml) return;
    std::string atlasName;
    if (XmlNode* atlas = xml->first_node("atlas")) atlasName = XmlAttr(atlas, "name");

    XmlNode* texture = xml->first_node("texture");
    if (!texture) return;
    const bool hasPath = XmlHasAttr(texture, "path");
    const bool hasId = XmlHasAttr(texture, "id");
    if (!hasPath && !hasId) return;

    Geometry* geometry = GetGeometry();
    if (hasId && atlasName.empty()) {
        // A texture-list entry: its whole texture (a missing id prints the lookup's message
        // and leaves the image empty).
        BuildQuadFromTexture(geometry, GetSurface(XmlAttr(texture, "id")).texture);
    } else if (hasPath) {
        const std::string path = XmlAttr(texture, "path");
        // A path that fails the check builds no quad, but "htt" is still applied.
        if (CheckContentPath("", path, "image " + name)) BuildQuadFromTexture(geometry, GetTextureByPath(path, true));
    } else if (Atlas* atlas = get_atlas(atlasName)) {
        // An unknown part id builds no quad and logs nothing here.
        if (TexturePart* part = atlas->get_part(XmlAttr(texture, "id"))) BuildQuadFromTexturePart(geometry, *part);
    }

    // Without the attribute no mode is set here, while an unlisted value sets None.
    if (XmlHasAttr(texture, "htt") && geometry) {
        const std::string htt = XmlAttr(texture, "htt");
        if (htt == "Geometry")
            geometry->set_htt(HTT::Geometry);
        else if (htt == "GeometryMask")
            geometry->set_htt(HTT::GeometryMask);
        else if (htt == "Texture")
            geometry->set_htt(HTT::Texture);
        else
            geometry->set_htt(HTT::None);
    }
}

CImageFromXml::~CImageFromXml() = default;

}  // namespace Core
