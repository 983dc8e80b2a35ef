// The hover and tutorial tips and the list box in the UI-controls area of the script
// interface: the handle types "ToolTip", "TutorialTip", "AddUserButton" and "ListBox", each
// with its cast pair with "Control" and its methods. The text box has no handle: its owner hands it keys.

#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"
#include "ui/ChangeUserButton.h"
#include "ui/ListBox.h"
#include "ui/ToolTip.h"
#include "ui/TutorialTip.h"

namespace Core {

// Registers four handle types for UI controls, each in the same sequence: the type, its cast pair
// with Control, then its methods. A script usually holds a Control and casts it to one of these
// types to reach the special methods. The Control type must therefore already be registered when
// this runs, as must the string, vector and message types used in the declarations. Methods of
// Control are mostly not repeated, so a script goes back through the cast for calls such as
// set_visible.
void RegisterScriptTipsAndList(asIScriptEngine* engine) {
    constexpr const char* T = "ToolTip";
    RegisterSharedPtrType<CToolTip>(engine, T);
    // Control is the base and comes first, in the template arguments and in the names; the new
    // type has to be registered before this line.
    RegisterHandleCast<CControl, CToolTip>(engine, "Control", T);
    RegisterGuardedMethod<CToolTip, &CToolTip::SetTextFromXml>(engine, T, "void SetTextFromXml(string id)");
    RegisterGuardedMethod<CToolTip, &CToolTip::SetToolTipPos>(engine, T, "void SetToolTipPos(vec2 pos, bool b)");
    // Registered again for this type, so a script can send a message without casting back to
    // Control.
    RegisterGuardedMethod<CToolTip, &CToolTip::ReceiveMessage>(engine, T, "void receive_message(const Message &in)");

    constexpr const char* U = "TutorialTip";
    RegisterSharedPtrType<CTutorialTip>(engine, U);
    RegisterHandleCast<CControl, CTutorialTip>(engine, "Control", U);
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::SetTextFromXml>(engine, U, "void SetTextFromXml(string id)");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::InitTutorialsTip>(engine, U, "void InitTutorialsTip()");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::SetId>(engine, U, "void SetId(string str)");
    // The position is set one coordinate at a time here, whereas ToolTip takes both in one vec2.
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::SetPosX>(engine, U, "void SetPosX(float x)");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::SetPosY>(engine, U, "void SetPosY(float y)");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::SetIsArrow>(engine, U, "void SetIsArrow(bool b)");
    // The alignment is a string that is passed on as given; a misspelt value is not noticed by the
    // script compiler, as an enum name would be.
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::SetAlign>(engine, U, "void SetAlign(string str)");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::Show>(engine, U, "void Show()");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::SetShowed>(engine, U, "void SetShowed()");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::SetDontShowed>(engine, U, "void SetDontShowed()");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::ReceiveMessage>(engine, U,
                                                                       "void receive_message(const Message &in)");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::IsShowed>(engine, U, "bool IsShowed()");
    // Scripts must use this exact spelling, so the declaration cannot be corrected without
    // changing them too.
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::SetDinamicPos>(engine, U, "void SetDinamicPos(bool b)");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::UpdateBoardPos>(engine, U, "void UpdateBoardPos()");
    RegisterGuardedMethod<CTutorialTip, &CTutorialTip::Change4Y>(engine, U, "void Change4Y(float y)");

    // The player list's add entry: a handle scripts can cast a control to, without methods.
    constexpr const char* A = "AddUserButton";
    RegisterSharedPtrType<CAddUserButton>(engine, A);
    RegisterHandleCast<CControl, CAddUserButton>(engine, "Control", A);

    constexpr const char* L = "ListBox";
    RegisterSharedPtrType<CListBox>(engine, L);
    RegisterHandleCast<CControl, CListBox>(engine, "Control", L);
    // Bound to CListBox::MouseWheel under the same script name that Control uses, so scripts can
    // scroll either handle with the same call.
    RegisterGuardedMethod<CListBox, &CListBox::MouseWheel>(engine, L, "void mouse_wheel(float dx, float dy)");
    RegisterGuardedMethod<CListBox, &CListBox::ClearItems>(engine, L, "void ClearItems()");
    // Nothing here ties this to ResumeLayout; a script that suspends the layout has to resume it
    // itself.
    RegisterGuardedMethod<CListBox, &CListBox::SuspendLayout>(engine, L, "void SuspendLayout()");
    RegisterGuardedMethod<CListBox, &CListBox::ResumeLayout>(engine, L, "void ResumeLayout(bool b)");
    // The int result is handed to the script, while SetSelectedTemp below selects by name and
    // returns nothing.
    RegisterGuardedMethod<CListBox, &CListBox::AddItemTemp>(engine, L, "int AddItemTemp(string name)");
    RegisterGuardedMethod<CListBox, &CListBox::SetSelectedTemp>(engine, L, "void SetSelectedTemp(string name)");
    RegisterGuardedMethod<CListBox, &CListBox::GetListBoxItemsSize>(engine, L, "int GetListBoxItemsSize()");
    RegisterGuardedMethod<CListBox, &CListBox::GetItemCount>(engine, L, "int GetItemCount()");
}

}  // namespace Core
