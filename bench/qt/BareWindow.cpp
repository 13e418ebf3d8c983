// The baseline for the start-up benchmark: a plain Qt Widgets window of the app's size that paints once and
// says so, exactly as artist-app --report-first-paint does. With --text it also draws one line of text, as
// every screen of the app does; without, it only fills black and never starts the font machinery.

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
public:
    explicit BareWindow(bool withText) : m_withText(withText) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_withText) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Nova Lark"));
        }
        painter.end();
        if (!m_painted) {
            m_painted = true;
            std::printf("first paint\n");
            std::fflush(stdout);
        }
    }

private:
    bool m_withText;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool withText = QCoreApplication::arguments().contains(QStringLiteral("--text"));
    BareWindow window(withText);
    window.resize(480, 800);
    window.show();
    return QApplication::exec();
}
