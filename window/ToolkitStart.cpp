// The toolkit's start: a display that does not answer ends the program with one line and status 1, not Qt's abort.
#include "ToolkitStart.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {

constexpr int ExitFailed = 1;

struct THeldMessage {
    QtMsgType Type;
    QByteArray Category;
    QString Text;
};

std::vector<THeldMessage> Held;
QtMessageHandler Previous = nullptr;
bool Holding = false;

// The platform layer says what failed ("could not connect to display :55"); Qt's own last words only suggest a
// reinstall.
QString Reason(const QString& FatalText)
{
    for (const THeldMessage& Message : Held)
        if (Message.Category.startsWith("qt.qpa"))
            return Message.Text;
    return FatalText.section(QLatin1Char('\n'), 0, 0);
}

void Hold(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    if (Type != QtFatalMsg) {
        Held.push_back({Type, QByteArray(Context.category), Text});
        return;
    }
    QString Why = Reason(Text).trimmed();
    if (!Why.isEmpty())
        Why[0] = Why[0].toLower();
    std::fprintf(stderr, "varnel: the window cannot start: %s\n", Why.toLocal8Bit().constData());
    ::_exit(ExitFailed);  // before Qt aborts: one line, no core
}

}  // namespace

TToolkitStart::TToolkitStart()
{
    Holding = true;
    Previous = qInstallMessageHandler(Hold);
}

TToolkitStart::~TToolkitStart() { Started(); }

void TToolkitStart::Started()
{
    if (!Holding)
        return;
    Holding = false;
    qInstallMessageHandler(Previous);
    for (const THeldMessage& Message : Held) {
        const QMessageLogContext Context(nullptr, 0, nullptr, Message.Category.constData());
        qt_message_output(Message.Type, Context, Message.Text);
    }
    Held.clear();
}
