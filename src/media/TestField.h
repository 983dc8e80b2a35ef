#pragma once
// CTestField ("TestField" in layer files): a debug control that loads the walk grid
// "data/levels/persgrid.tmx" when its layer file is read (the loader prints its summary
// line) and draws the grid control in its own place. It reads none of the attributes
// controls share.

#include <memory>
#include <string>

#include "media/TiledGrid.h"
#include "ui/Control.h"

class CTestField : public Core::CControl {
public:
    CTestField(const std::string& name, Core::XmlNode* xml);
    ~CTestField() override;

    void Render() override;

    const std::shared_ptr<TiledGrid>& GetGrid() const { return m_Grid; }

private:
    std::shared_ptr<TiledGrid> m_Grid;
};
