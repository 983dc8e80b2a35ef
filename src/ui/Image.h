#pragma once
// Core::CImageFromXml: the plain picture of a screen (layer XML type "Sprite"). Its node
// geometry shows one image, from an image file (path-keyed texture registry), a part of an
// atlas, or an entry of the texture list.

#include <string>

#include "ui/Control.h"

namespace Core {

class CImageFromXml : public CControl {
public:
    // After the common attributes: child "atlas" (name), child "texture" (path, id, htt).
    // "id" without an atlas names a texture-list entry (its whole texture is shown); else
    // "path" shows that file; else "id" is a part of the named atlas.
    CImageFromXml(const std::string& name, XmlNode* xml);
    ~CImageFromXml() override;
};

}  // namespace Core
