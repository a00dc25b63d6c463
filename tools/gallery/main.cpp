// A window with every widget, for looking at them and trying them out. Each message is also printed.
//
//   [QT_SCALE_FACTOR=2] gallery [THEME [DRAWING_STYLE]]

#include <cstdio>
#include <vector>

#include "gallery.h"
#include "gui/window/qk_docking_wnd.h"

#include "base/message/qk_message.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_box.h"
#include "gui/widgets/qk_dynamic_text.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"

namespace {

// One titled box: the column it stands in, counting from 0, and the function that fills it.
struct Section {
    int column;
    const char* title;
    void (*fill)(QK_LayoutView&);
};

// Boxes that share a column are added to it in table order, and the commands are numbered in that
// order too.
constexpr Section kSections[] = {
    {0, "Buttons", AddButtons},  {0, "Labels", AddLabels},
    {0, "Tool bar", AddToolBar}, {1, "Text fields", AddTextFields},
    {1, "Menus", AddMenus},      {1, "Windows", AddWindows},
    {2, "Ranges", AddRanges},    {2, "Angles and colours", AddAnglesAndColors},
    {2, "Tabs", AddTabs},        {3, "Lists", AddLists},
};

// The action may be empty; the name is then still printed and shown.
struct NamedAction {
    QK_String name;
    std::function<void()> action;
};

/// The code of each is its place in the list, counting from 1.
std::vector<NamedAction> gCommands;

QK_View* MakeBox(const Section& section) {
    auto* content = new QK_LayoutView(LAYOUT_COLUMN);
    section.fill(*content);
    auto* box = new QK_Box(section.title);
    box->AddChild(content);
    return box;
}

class Gallery : public QK_App {
public:
    Gallery() : QK_App("Gallery", "1", false) {}

    QK_Wnd* MainWnd() override { return gMainWnd; }

    void ReadyToRun(const char*) override {
        auto* layout = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
        QK_LayoutView* row = layout->PushH();
        for (const Section& section : kSections) {
            // Adds columns until the wanted one exists: the first section, for column 0, finds
            // none and adds one. A column number skipped in the table would leave an empty column.
            while (row->CountChildren() <= section.column)
                row->AddChild(new QK_LayoutView(LAYOUT_COLUMN));
            static_cast<QK_LayoutView*>(row->GetChild(section.column))
                ->AddChildWithOptions(MakeBox(section), ALIGN_FILL);
        }
        // Closes the row first, so that the status line goes below the columns and not among them.
        layout->Pop();
        fStatus = new QK_DynamicText("Messages show here.");
        layout->AddChildWithOptions(fStatus, ALIGN_FILL);

        auto* layer = new TabbingLayer;
        layer->AddChild(layout);
        // The layout must be done before the window is made, as the window takes its size from the
        // layer's shape.
        layer->DoLayout();
        gMainWnd = new QK_Wnd("Gallery", RectAt({20, 40}, layer->Shape()), false);
        gMainWnd->AddLayer(layer);
        gMainWnd->Show();
    }

    void HandleMessage(QK_Message* message) override {
        // With three commands, codes 1 to 3 pass, and 0 or 4 is ignored.
        if (message->fWhat < 1 || message->fWhat > static_cast<int>(gCommands.size()))
            return;
        // A copy, not a reference: the action may itself call Command, and the growing vector
        // could then move its elements.
        const NamedAction command = gCommands[message->fWhat - 1];
        std::printf("%s\n", command.name.Buffer());
        // Without the flush, lines could wait in the buffer when the output goes to a pipe or
        // file.
        std::fflush(stdout);
        if (fStatus)
            fStatus->SetValue(command.name);
        if (command.action)
            command.action();
    }

private:
    WeakPtr<QK_DynamicText> fStatus;
};

}  // namespace

// The size after the append is the new code, so the first call returns 1. Using a name twice gives
// two codes.
int Command(const char* name, std::function<void()> action) {
    gCommands.push_back({name, std::move(action)});
    return static_cast<int>(gCommands.size());
}

void QK_Main() {
    Gallery app;
    const QK_StringList& arguments = QK_App::fCommandLineArguments;
    // THEME is argument 1, so it is there only when the count is at least 2; otherwise the dark
    // theme is used. The number is cast to the enumeration unchecked.
    const int theme = arguments.Count() > 1 ? QK_String(arguments[1]).AsInt() : QK_ColorOps::kThemeDark;
    QK_ColorOps::SetUIColorTheme(static_cast<QK_ColorOps::QK_colorTheme>(theme));
    QK_BaseWidget::gWidgetRoundness = 0.5f;
    QK_BaseWidget::gDrawingStyle = QK_String(arguments[2]).AsInt();
    app.Run();
}

int main(int argumentCount, char** arguments) {
    return QK_App::Main(argumentCount, arguments);
}
