#pragma once
// The shell's side of two screens that the layer files and their scripts draw: the pause
// that follows the window's focus ("pause_layer") and the confirmation asked before quitting
// ("confirmexit_layer"). The event pump calls these; they only send the layers messages
// and switch groups, and work on when a layer is missing.

// Focus lost: "pause_layer" gets {"showPause", ""}, the system cursor shows and all sound
// pauses (those three only when the layer exists); g_Paused is set in every case.
void OnFocusLost();
// Focus gained: "pause_layer" gets {"hidePause", ""}, the sound resumes and the system cursor
// shows unless the profile uses the custom one (only when the layer exists); g_Paused clears.
void OnFocusGained();

// The confirmation is on the stack, or a transition to its group is still pending.
bool IsConfirmExitOpen();

// Tells "confirmexit_layer" the group it covers ("SetParentGroup"), "ShowDontShowAgain" true
// and "SetSingleButton" false, stops "timer_running_out" and brings the confirmation over the
// current group with a rubber transition, the group staying visible but disabled. Nothing
// while the confirmation is already open: a second rubber transition from its own group
// would leave it disabled, and the player could neither stay nor leave.
void ShowConfirmExit();

// A quit request (window close, Setting::ExitGame, Alt+F4): the confirmation when the
// current profile asks for it; false when the main loop should end.
bool HandleQuitRequest();
