// The setup dialog: the mode list, the latency and the pre-buffer, edited while the output is off.
#include "VarnelFormSetup.h"

#include <cmath>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QWindow>

#include "ModeList.h"
#include "ui_VarnelFormSetup.h"

namespace {

QString MillisecondsText(int Milliseconds)
{
    return QCoreApplication::translate("TSetupForm", "%1 ms").arg(Milliseconds);
}

}  // namespace

int CentredOver(int OwnerStart, int OwnerSize, int OuterSize) { return OwnerStart + (OwnerSize - OuterSize) / 2; }

TSetupForm::TSetupForm(QWidget* Parent) : TForm(Parent), ui(std::make_unique<Ui::TSetupForm>())
{
    ui->setupUi(this);
    // A dialog border: a close box, no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    ApplyDesignFont(DesignFontPixels, DesignFontTextHeight);
    ConnectHandlers();
    FormCreate();
}

TSetupForm::~TSetupForm() = default;

TEditBox* TSetupForm::EditFormats() const { return ui->EditFormats; }

TTrackBar* TSetupForm::TrackLatency() const { return ui->TrackLatency; }

TTrackBar* TSetupForm::TrackPrebuffer() const { return ui->TrackPrebuffer; }

QSize TSetupForm::OuterSize(const QWidget& Owner) const
{
    const QWidget& Framed = windowHandle() ? *this : Owner;
    return size() + Framed.frameGeometry().size() - Framed.size();
}

void TSetupForm::ShowModal()
{
    QEventLoop Loop;
    ModalLoop = &Loop;
    show();
    if (isVisible())  // a close from within the show handlers already ended the opening
        Loop.exec(QEventLoop::DialogExec);
    ModalLoop = nullptr;
}

// Escape closes, as in any dialog; the close applies what the dialog holds like the close box does.
void TSetupForm::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TForm::keyPressEvent(Event);
}

void TSetupForm::hideEvent(QHideEvent* Event)
{
    TForm::hideEvent(Event);
    if (ModalLoop && !Event->spontaneous())  // not a minimize of the whole application
        ModalLoop->exit();
}

void TSetupForm::ConnectHandlers()
{
    connect(ui->TrackLatency, &TTrackBar::Change, this, &TSetupForm::TrackLatencyChange);
    connect(ui->TrackPrebuffer, &TTrackBar::Change, this, &TSetupForm::TrackPrebufferChange);
    connect(ui->ButtonDefault, &QPushButton::clicked, this, &TSetupForm::ButtonDefaultClick);
}

void TSetupForm::FormCreate()
{
    for (TTrackBar* Track : {ui->TrackLatency, ui->TrackPrebuffer})
        Track->SetValueScale({[](int Ms) { return static_cast<double>(Ms); },
                              [](double Ms) { return static_cast<int>(std::lround(Ms)); }, MillisecondsText, 1});
    TrackLatencyChange();
    TrackPrebufferChange();
}

void TSetupForm::TrackLatencyChange() { ui->LabelLatency->SetCaption(MillisecondsText(ui->TrackLatency->Position())); }

void TSetupForm::TrackPrebufferChange()
{
    ui->LabelPrebuffer->SetCaption(MillisecondsText(ui->TrackPrebuffer->Position()));
}

// The default list is shown with the user's decimal separator, the one the text is read back with, so that
// "16/44.1" survives the closing where the separator is not a point.
void TSetupForm::ButtonDefaultClick()
{
    const char Separator = LocaleDecimalSeparator();
    const TPCMFormats Defaults = StrToPCMFormats(DefaultPCMFormats, '.');
    ui->EditFormats->SetText(QString::fromStdString(PCMFormatsToStr(Defaults, Separator)));
    ui->TrackLatency->SetPosition(0);    // clamped to the minimum, 50
    ui->TrackPrebuffer->SetPosition(0);  // clamped to the minimum, 500
}
