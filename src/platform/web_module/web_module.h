#pragma once

#include "platform/native_pane.h"

class QUrl;
class QWidget;

/// The browser engine takes long to load and much memory, so it is linked to a module of its own, which is opened when
/// the first web pane is made. This is all that the module offers.
struct WebModule {
    QWidget* (*createView)(QWidget* parent, WebPane::DropHandler drop);
    void (*load)(QWidget* view, const QUrl& address);
};

constexpr char kWebModuleFile[] = "panelvia_web.so";
constexpr char kWebModuleSymbol[] = "gWebModule";
