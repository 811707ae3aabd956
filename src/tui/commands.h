// The framework's codes that the program's message routines share with it: the command type,
// the standard commands a box or a dialog ends with, and the message box's options.
#pragma once

#include <cstdint>

namespace pellux {

using Command = std::uint16_t;

// Standard commands (the framework's numbering).
constexpr Command cmValid = 0;
constexpr Command cmQuit = 1;
constexpr Command cmError = 2;
constexpr Command cmMenu = 3;
constexpr Command cmClose = 4;
constexpr Command cmZoom = 5;
constexpr Command cmResize = 6;
constexpr Command cmNext = 7;
constexpr Command cmPrev = 8;
constexpr Command cmOK = 10;
constexpr Command cmCancel = 11;
constexpr Command cmYes = 12;
constexpr Command cmNo = 13;
constexpr Command cmDefault = 14;

// Message options: the type in the low two bits, the buttons as flags.
using MessageOptions = std::uint16_t;
constexpr MessageOptions mfWarning = 0x0000;
constexpr MessageOptions mfError = 0x0001;
constexpr MessageOptions mfInformation = 0x0002;
constexpr MessageOptions mfConfirmation = 0x0003;
constexpr MessageOptions mfYesButton = 0x0100;
constexpr MessageOptions mfNoButton = 0x0200;
constexpr MessageOptions mfOKButton = 0x0400;
constexpr MessageOptions mfCancelButton = 0x0800;
// No is the default button and has the focus (Enter answers No): for a question whose Yes may
// cost the user text.
constexpr MessageOptions mfDefaultNo = 0x1000;
constexpr MessageOptions mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
constexpr MessageOptions mfOKCancel = mfOKButton | mfCancelButton;

}  // namespace pellux
