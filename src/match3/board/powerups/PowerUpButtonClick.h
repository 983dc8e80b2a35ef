#pragma once
// The board's half of a click on a power-up button: what the match screen does when the
// player clicks the button of a power-up, whoever shows the button (the power-up panel's
// button calls it; until that panel exists the debug layer's keys 1 to 7 do, as ready
// buttons).

// Ignored (false) without a level on the board, for a type without a power-up record, and
// for the bomb, lightning or tornado while the morning star is armed, and for a wind or a
// zoom while one of its kind runs (CWind::Active, CZoom::Active). Otherwise "ui_clicked"
// with the power-up's text key goes to "match3_object" (it disarms a power-up armed before);
// then, for a ready button: BVT_PowerUpClicked (66) with the type, the sound "button_click",
// and
//   - a power-up armed by a click: its picture ("<icon>.png", the morning star's
//     "<icon>Cursor.png" of the match-3 interface atlas) rides on the cursor root as
//     "powerup" (z-order -1), the board arms the type and "match3_object" receives
//     "mouse_powerup_activated" with the text key;
//   - a power-up created at once: it is made (target 0, 0) and, when made and usable,
//     started on the board's panel worker and its button discharged.
// True when the click was taken.
bool PowerUpButtonClick(int powerUpType, bool buttonReady);

// Whether a power-up of that type has started and not finished (a wind or a zoom that blows
// on): the power-up panel refuses a second one meanwhile.
bool IsPowerUpRunning(int powerUpType);
