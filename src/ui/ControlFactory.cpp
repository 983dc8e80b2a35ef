/*
 * Maps layer type names to creator functions and builds controls through that map. Start-up fills
 * it: the engine's types go in first, then an optional game function adds its own, so that
 * function must be installed before the filling begins. After that CreateControl looks up a type
 * and hands the element to its creator; the engine's creators call ReadControlName before they
 * construct anything. An unknown type or a missing name is logged and gives an empty pointer, so
 * callers must test the result.
 */
#include "ui/ControlFactory.h"

#include <rapidxml.hpp>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "media/Emitter.h"
#include "media/TestField.h"
#include "ui/Button.h"
#include "ui/ButtonAlpha.h"
#include "ui/ChangeUserButton.h"
#include "ui/CheckBox.h"
#include "ui/ControlSource.h"
#include "ui/FramedAnim.h"
#include "ui/Image.h"
#include "ui/Layout1D.h"
#include "ui/ListBox.h"
#include "ui/PopupButton.h"
#include "ui/ProgressBar.h"
#include "ui/RadioGroup.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextBox.h"
#include "ui/ToolTip.h"
#include "ui/TutorialTip.h"

namespace Core {

namespace {

// Null when no game function was installed; the engine's types are then the only ones entered.
void (*g_GameRegistrar)() = nullptr;

}  // namespace

void SetGameControlFactoryRegistrar(void (*registrar)()) { g_GameRegistrar = registrar; }

// The function-local static is built at the first call, so registering does not depend on the
// order in which source files initialise their globals.
std::map<std::string, ControlFactory>& ControlFactoryMap() {
    static std::map<std::string, ControlFactory> map;
    return map;
}

void RegisterControlFactory(const std::string& type, ControlFactory factory) { ControlFactoryMap()[type] = factory; }

void RegisterControlFactories() {
    // The fixed registration order of the type names; a type whose class is not part of the
    // program yet is left out (an unknown type is reported by CreateControl and skipped).
    RegisterControlFactory("Sprite", &CreateWithChildren<CImageFromXml>);
    RegisterControlFactory("EmptyNode", &CreateWithChildren<CControl>);
    RegisterControlFactory("Label", &CreateWithChildren<CText>);
    RegisterControlFactory("LabelTTF", &CreateWithChildren<CText>);
    RegisterControlFactory("Button", &CreateWithChildren<CButton>);
    RegisterControlFactory("List1D", &CreateWithChildren<CLayout1D>);
    // The template must suit the class: this one needs a T with InitFromXml, the lines below it
    // one with LoadFromXml, or the line does not compile.
    RegisterControlFactory("ButtonAlpha", &CreateWithInitFromXml<CButtonAlpha>);
    RegisterControlFactory("CheckBox", &CreateWithLoadFromXml<CCheckBox>);
    RegisterControlFactory("ProgressBar", &CreateWithLoadFromXml<CProgressBar>);
    RegisterControlFactory("Slider", &CreateWithLoadFromXml<CSlider>);
    RegisterControlFactory("ToolTip", &CreateWithLoadFromXml<CToolTip>);
    RegisterControlFactory("TutorialTip", &CreateWithLoadFromXml<CTutorialTip>);
    RegisterControlFactory("RadioGroup", &CreateWithLoadFromXml<CRadioGroup>);
    RegisterControlFactory("TextBox", &CreateWithLoadFromXml<CTextBox>);
    RegisterControlFactory("ListBox", &CreateWithLoadFromXml<CListBox>);
    RegisterControlFactory("TestField", &CreateWithChildren<CTestField>);
    RegisterControlFactory("Emitter", &CreateWithChildren<CEmitter>);
    RegisterControlFactory("FramedAnim", &CreateWithoutSecondStep<CFramedAnim>);
    RegisterControlFactory("ToolTipRenderer", &CreateWithChildren<CToolTipRenderer>);
    RegisterControlFactory("PopupButton", &CreateWithLoadFromXml<CPopupButton>);
    RegisterControlFactory("ChangeUserButton", &CreateWithInitFromXml<CChangeUserButton>);
    RegisterControlFactory("AddUserButton", &CreateWithInitFromXml<CAddUserButton>);
    RegisterControlFactory("HelpButton", &CreateWithInitFromXml<CHelpButton>);
    // Runs last, so a game type entered under an engine name replaces the engine's creator.
    if (g_GameRegistrar) g_GameRegistrar();
}

bool ReadControlName(XmlNode* xml, std::string& name) {
    // A null element is caught here, before any constructor sees it, and is logged as "no
    // element".
    if (!xml || !XmlHasAttr(xml, "name")) {
        LogPrint("No attribute \"name\": %s\n", DescribeControlElement(xml).c_str());
        return false;
    }
    name = XmlAttr(xml, "name");
    return true;
}

std::shared_ptr<CControl> CreateControl(const std::string& type, XmlNode* xml) {
    const auto& map = ControlFactoryMap();
    // find leaves the map unchanged for an unknown type, where operator[] would add a null entry.
    // A name registered with a null creator is reported like an unknown one.
    const auto it = map.find(type);
    if (it == map.end() || !it->second) {
        LogPrint("Can't create %s\n", type.c_str());
        return {};
    }
    return it->second(xml);
}

}  // namespace Core
