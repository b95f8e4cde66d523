// The accessible interfaces of the toolkit's own controls, installed with Qt.
#include "Accessibility.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>

#include "Form.h"
#include "PaintBox.h"
#include "SwitchButton.h"
#include "TrackBar.h"

namespace {

// A control with a value, as assistive technology reads and sets it. The value is asked for afresh each time:
// Qt makes the interface when assistive technology first looks at the control, which may come before the form
// has given the control its value.
class TAccessibleRange : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    using TSource = std::function<TAccessibleValue()>;

    TAccessibleRange(QWidget* Widget, TSource Source) : QAccessibleWidget(Widget), Source(std::move(Source)) {}

    // Without a value, a plain part of the window.
    QAccessible::Role role() const override { return Range().Current ? QAccessible::Slider : QAccessible::Client; }

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::ValueInterface && Range().Current)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Value && Range().Text)
            return Range().Text();
        return QAccessibleWidget::text(Kind);
    }

    QVariant currentValue() const override { return Range().Current(); }
    void setCurrentValue(const QVariant& Value) override
    {
        const TAccessibleValue Now = Range();
        if (widget()->isEnabled() && Now.Set)
            Now.Set(std::clamp(Value.toDouble(), Now.Minimum, Now.Maximum));
    }
    QVariant maximumValue() const override { return Range().Maximum; }
    QVariant minimumValue() const override { return Range().Minimum; }
    QVariant minimumStepSize() const override { return Range().Step; }

private:
    TAccessibleValue Range() const { return Source(); }

    TSource Source;
};

// A track bar's value through its scale, or its position while it has none.
TAccessibleValue TrackBarValue(TTrackBar* Track)
{
    const TValueScale& Scale = Track->ValueScale();
    auto ToValue = [Track](int Position) {
        const TValueScale& Now = Track->ValueScale();
        return Now.Value ? Now.Value(Position) : static_cast<double>(Position);
    };
    TAccessibleValue Value;
    Value.Current = [Track, ToValue] { return ToValue(Track->Position()); };
    Value.Set = [Track](double To) {
        const TValueScale& Now = Track->ValueScale();
        Track->SetPosition(Now.Position ? Now.Position(To) : static_cast<int>(std::lround(To)));
    };
    Value.Text = [Track] {
        const TValueScale& Now = Track->ValueScale();
        return Now.Text ? Now.Text(Track->Position()) : QString::number(Track->Position());
    };
    // A scale may run against the positions, as the levels do (0 dB at the top).
    Value.Minimum = std::min(ToValue(Track->OfferedMin()), ToValue(Track->Max()));
    Value.Maximum = std::max(ToValue(Track->OfferedMin()), ToValue(Track->Max()));
    Value.Step = Scale.Step;
    return Value;
}

// Qt's own interface for a toggling push button, for one that is never checkable in Qt's sense (a click does not
// toggle it; the code says whether it is on).
class TAccessibleSwitch : public QAccessibleWidget {
public:
    explicit TAccessibleSwitch(TSwitchButton* Button) : QAccessibleWidget(Button, QAccessible::CheckBox) {}

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.checkable = true;
        State.checked = Button()->On();
        return State;
    }

    QString text(QAccessible::Text Kind) const override
    {
        const QString Own = QAccessibleWidget::text(Kind);
        if (Kind == QAccessible::Name && Own.isEmpty())
            return QString(Button()->text()).remove(QLatin1Char('&'));
        return Own;
    }

    QStringList actionNames() const override
    {
        return QStringList{toggleAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& Name) override
    {
        if (Name == toggleAction() || Name == pressAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(Name);
    }

private:
    TSwitchButton* Button() const { return static_cast<TSwitchButton*>(widget()); }
};

// A form as what it is to the desktop: a window (a frame, to AT-SPI) or a dialog, which a screen reader announces
// as such; Qt would make any top-level widget a plain part of a window ("filler").
QAccessible::Role FormRole(const TForm& Form)
{
    return Form.windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
}

QAccessibleInterface* ToolkitAccessible(const QString&, QObject* Object)
{
    if (auto* Form = qobject_cast<TForm*>(Object))
        return new QAccessibleWidget(Form, FormRole(*Form));
    if (auto* Track = qobject_cast<TTrackBar*>(Object))
        return new TAccessibleRange(Track, [Track] { return TrackBarValue(Track); });
    if (auto* Button = qobject_cast<TSwitchButton*>(Object))
        return new TAccessibleSwitch(Button);
    if (auto* Box = qobject_cast<TPaintBox*>(Object))
        return new TAccessibleRange(Box, [Box] { return Box->AccessibleValue(); });
    return nullptr;
}

}  // namespace

// Qt asks the factories for each control once, when assistive technology first looks at it: installed before
// the first control of the toolkit exists.
void UseToolkitAccessibility()
{
    static const bool Installed = (QAccessible::installFactory(&ToolkitAccessible), true);
    (void)Installed;
}
