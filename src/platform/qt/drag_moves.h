#pragma once

#include <memory>

class QAbstractNativeEventFilter;
class QApplication;

/// Has Qt hand on every move of the pointer while a button is held. Qt merges the moves that queue up while the
/// program is busy, which suits hovering, but a drawing tool would cut the corners of the stroke that the merged moves
/// went through. The views still redraw once for all the moves that came together.
/// Its filter works until it is destroyed, which must be before the application.
std::unique_ptr<QAbstractNativeEventFilter> DeliverEveryDragMove(QApplication& application);
