// The value controls in the UI-controls area of the script interface: the handle types
// "Slider", "ProgressBar", "CheckBox" and "RadioGroup", each with its cast pair with
// "Control" and its methods.

#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"
#include "ui/CheckBox.h"
#include "ui/ProgressBar.h"
#include "ui/RadioGroup.h"
#include "ui/Slider.h"

namespace Core {

// Each block registers the handle type first, then its cast pair, then its methods, because
// AngelScript refuses a member of a type it does not know yet. "Control" must already be
// registered when this runs: every cast pair adds a conversion method to it as well as to the new
// type.
void RegisterScriptValueControls(asIScriptEngine* engine) {
    constexpr const char* S = "Slider";
    RegisterSharedPtrType<CSlider>(engine, S);
    RegisterHandleCast<CControl, CSlider>(engine, "Control", S);
    // The declaration text is what scripts compile against, and it has to agree with the C++
    // signature in parameter and return types.
    RegisterGuardedMethod<CSlider, &CSlider::SetValue>(engine, S, "void SetValue(float value)");
    RegisterGuardedMethod<CSlider, &CSlider::SetRange>(engine, S, "void SetRange(float minn, float maxx)");

    constexpr const char* P = "ProgressBar";
    RegisterSharedPtrType<CProgressBar>(engine, P);
    RegisterHandleCast<CControl, CProgressBar>(engine, "Control", P);
    RegisterGuardedMethod<CProgressBar, &CProgressBar::SetValue>(engine, P, "void SetValue(float value)");
    RegisterGuardedMethod<CProgressBar, &CProgressBar::SetRange>(engine, P, "void SetRange(float minn, float maxx)");

    constexpr const char* C = "CheckBox";
    RegisterSharedPtrType<CCheckBox>(engine, C);
    RegisterHandleCast<CControl, CCheckBox>(engine, "Control", C);
    RegisterGuardedMethod<CCheckBox, &CCheckBox::Check>(engine, C, "void Check()");
    RegisterGuardedMethod<CCheckBox, &CCheckBox::Uncheck>(engine, C, "void Uncheck()");
    RegisterGuardedMethod<CCheckBox, &CCheckBox::SetChecked>(engine, C, "void SetChecked(bool b)");
    RegisterGuardedMethod<CCheckBox, &CCheckBox::Disable>(engine, C, "void Disable()");
    RegisterGuardedMethod<CCheckBox, &CCheckBox::Enable>(engine, C, "void Enable()");
    // SetEnable belongs to CControl, so the class is named separately as CCheckBox, the type this
    // handle was registered with.
    RegisterGuardedMethod<CCheckBox, &CControl::SetEnable>(engine, C, "void SetEnable(bool b)");
    RegisterGuardedMethod<CCheckBox, &CCheckBox::IsEnable>(engine, C, "bool IsEnable()");
    RegisterGuardedMethod<CCheckBox, &CCheckBox::IsChecked>(engine, C, "bool IsChecked()");

    constexpr const char* R = "RadioGroup";
    RegisterSharedPtrType<CRadioGroup>(engine, R);
    RegisterHandleCast<CControl, CRadioGroup>(engine, "Control", R);
    // Script names are case-sensitive, so "checkNumber" and "check" are not interchangeable with
    // the capitalised C++ names.
    RegisterGuardedMethod<CRadioGroup, &CRadioGroup::CheckNumber>(engine, R, "void checkNumber(int n)");
    // AngelScript has no built-in string, so the "string" type must be registered before this
    // line.
    RegisterGuardedMethod<CRadioGroup, &CRadioGroup::Check>(engine, R, "void check(string id)");
    RegisterGuardedMethod<CRadioGroup, &CRadioGroup::Disable>(engine, R, "void Disable()");
    RegisterGuardedMethod<CRadioGroup, &CControl::SetEnable>(engine, R, "void SetEnable(bool b)");
}

}  // namespace Core
