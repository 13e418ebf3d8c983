// The baseline for the start-up benchmark: a plain Qt Widgets window of the app's size that paints once and
// says so, exactly as artist-app --report-first-paint does.

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.end();
        if (!m_painted) {
            m_painted = true;
            std::printf("first paint\n");
            std::fflush(stdout);
        }
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    BareWindow window;
    window.resize(480, 800);
    window.show();
    return QApplication::exec();
}
