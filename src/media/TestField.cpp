/*
 * Builds a walk grid control on construction and passes Render straight to it.
 */
#include "media/TestField.h"

CTestField::CTestField(const std::string& name, Core::XmlNode* xml)
    : m_Grid(std::make_shared<TiledGrid>("data/levels/persgrid.tmx")) {}

CTestField::~CTestField() = default;

void CTestField::Render() { m_Grid->Render(); }
