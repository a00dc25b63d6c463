// The baseline of the start-up benchmark: the least a Qt program with a GL pane does before its window shows.
// It prints a line once the pane's first frame is on the screen, and quits.

#include <QApplication>
#include <QMainWindow>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTimer>
#include <cstdio>

namespace {

/// A pane that clears to grey, as an empty view would.
class EmptyPane : public QOpenGLWidget {
protected:
    void paintGL() override {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0.5f, 0.5f, 0.5f, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
};

}  // namespace

int main(int argumentCount, char** arguments) {
    QApplication application(argumentCount, arguments);
    QMainWindow window;
    auto* pane = new EmptyPane;
    window.setCentralWidget(pane);
    window.resize(1280, 800);
    QObject::connect(pane, &QOpenGLWidget::frameSwapped, &application, [&] {
        std::puts("window-shown");
        std::fflush(stdout);
        QTimer::singleShot(0, &application, &QApplication::quit);
    });
    window.show();
    return application.exec();
}
