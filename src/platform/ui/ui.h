// Our small widget set. Each control is a portable object that holds its own
// state and behaviour (what a click, a typed key or a focus change does); a
// backend gives it a peer, which in the win32 backend is a native child
// window carrying the control's text. The peer only mirrors state and reports
// user input back through the control's `User...` entry points, so every
// behaviour here is the same on both backends and tested natively.
#pragma once

// The parts, each after those it builds on.
// clang-format off
#include "platform/ui/types.h"
#include "platform/ui/focus_cue.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/backend.h"
#include "platform/ui/form.h"
#include "platform/ui/controls.h"
#include "platform/ui/paint_box.h"
#include "platform/ui/timer.h"
#include "platform/ui/menu.h"
// clang-format on
