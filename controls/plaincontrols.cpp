/*
 * Implements the plain control classes and registers them with the widget factory under the class
 * names a layout may use. Label and GroupBox replace their Qt base classes' painting: Label draws
 * accelerators even without a buddy, and GroupBox draws an etched frame through the middle of its
 * title. Panel fills itself, draws a bevel and centres its caption, and colorFromName turns colour
 * names, including the system names, into palette colours. The date, calendar and image controls
 * only adjust their Qt base classes' settings.
 */
#include "controls/plaincontrols.h"
#include "controls/widgetfactory.h"
#include "data/formatsettings.h"
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

namespace controls {

void registerPlainControls() {
    // The static flag makes every call after the first return at once.
    static bool done = false;
    if (done) return;
    done = true;
    registerWidgetClass(QStringLiteral("BitBtn"), [](QWidget* p) { return new BitBtn(p); });
    registerWidgetClass(QStringLiteral("Panel"), [](QWidget* p) { return new Panel(p); });
    registerWidgetClass(QStringLiteral("StaticText"), [](QWidget* p) { return new Label(p); });
    // A stored QLabel is built as Label as well, so it gets the accelerator drawing.
    registerWidgetClass(QStringLiteral("QLabel"), [](QWidget* p) { return new Label(p); });
    registerWidgetClass(QStringLiteral("QGroupBox"), [](QWidget* p) { return new GroupBox(p); });
    registerWidgetClass(QStringLiteral("MonthCalendar"), [](QWidget* p) { return new MonthCalendar(p); });
    registerWidgetClass(QStringLiteral("DateTimePicker"), [](QWidget* p) { return new DateTimePicker(p); });
    registerWidgetClass(QStringLiteral("Image"), [](QWidget* p) { return new Image(p); });
}

// --- BitBtn ---

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {}

void BitBtn::setKind(const QString& kind) {
    kind_ = kind;
    // Only an empty caption is replaced; if the layout sets the text after the kind, that text
    // wins.
    if (isCloseKind() && text().isEmpty()) setText(QStringLiteral("&Close"));
}

bool BitBtn::isCloseKind() const { return kind_.compare(QLatin1String("close"), Qt::CaseInsensitive) == 0; }

// --- Label ---

Label::Label(QWidget* parent) : QLabel(parent) {}

// false leaves painting to QLabel; only plain text with an ampersand is drawn here.
bool Label::drawsMnemonic() const {
    // QLabel hides the ampersand only when it has a buddy; plain text without one is drawn
    // here the same way.
    if (buddy() || !pixmap().isNull() || textFormat() == Qt::RichText) return false;
    // With AutoText, text that looks like rich text is left to QLabel.
    if (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())) return false;
    // Selectable or editable text is left to QLabel, which draws the text and the cursor itself.
    if (textInteractionFlags() &
        (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        return false;
    return text().contains(u'&');
}

void Label::paintEvent(QPaintEvent* e) {
    if (!drawsMnemonic()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect cr = contentsRect();
    const int m = margin();
    cr.adjust(m, m, -m, -m);
    const int align = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    int ind = indent();
    // A negative indent with a frame becomes half an "x" less the margin, e.g. an advance of 8 and
    // a margin of 0 give 4.
    if (ind < 0 && frameWidth()) ind = fontMetrics().horizontalAdvance(u'x') / 2 - m;
    // The indent applies only to the sides the text is aligned to; a centred axis keeps its full
    // width.
    if (ind > 0) {
        if (align & Qt::AlignLeft) cr.setLeft(cr.left() + ind);
        if (align & Qt::AlignRight) cr.setRight(cr.right() - ind);
        if (align & Qt::AlignTop) cr.setTop(cr.top() + ind);
        if (align & Qt::AlignBottom) cr.setBottom(cr.bottom() - ind);
    }
    // TextShowMnemonic hides each single "&" and underlines the next character, and "&&" draws one
    // ampersand.
    int flags = align | Qt::TextShowMnemonic;
    if (wordWrap()) flags |= Qt::TextWordWrap;
    style()->drawItemText(&painter, cr, flags, palette(), isEnabled(), text(), foregroundRole());
}

// --- GroupBox ---

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {}

QRect GroupBox::titleRect() const {
    if (title().isEmpty()) return {};
    // For example, a 40 by 14 pixel title gives QRect(8, 0, 44, 14).
    constexpr int left = 8, gap = 2; // the line stops a little before and after the text
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, title());
    return QRect(left, 0, text.width() + 2 * gap, text.height());
}

QRect GroupBox::frameRect() const {
    const QRect title = titleRect();
    // The frame starts halfway down the title, e.g. at y = 7 for a 14-pixel title, so the line
    // runs through its middle.
    return rect().adjusted(0, title.isEmpty() ? 0 : title.height() / 2, 0, 0);
}

void GroupBox::paintEvent(QPaintEvent* e) {
    if (isCheckable()) { // the style's own drawing carries the check box
        QGroupBox::paintEvent(e);
        return;
    }
    QPainter painter(this);
    const QRect title = titleRect();
    painter.save();
    // The title's rectangle is clipped out, so the line stops short of the text.
    if (!title.isEmpty()) painter.setClipRegion(QRegion(rect()).subtracted(title));
    // etched, as a group's frame is: a shadow line with a light line inside it
    qDrawShadeRect(&painter, frameRect(), palette(), true, 1, 0);
    // Restoring drops the clip, so the title is not cut away.
    painter.restore();
    if (!title.isEmpty())
        style()->drawItemText(&painter, title, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                              this->title(), QPalette::WindowText);
}

// --- Panel ---

QColor colorFromName(const QString& name, const QPalette& palette) {
    QString n = name.trimmed();
    // Accept the designer's "clBtnFace" spelling as well as "buttonFace".
    if (n.size() > 2 && n.startsWith(QLatin1String("cl")) && n.at(2).isUpper()) n = n.mid(2);
    const QString key = n.toLower();
    if (key == QLatin1String("buttonface") || key == QLatin1String("btnface"))
        return palette.color(QPalette::Button);
    if (key == QLatin1String("buttonhighlight") || key == QLatin1String("btnhighlight"))
        return palette.color(QPalette::Light);
    if (key == QLatin1String("buttonshadow") || key == QLatin1String("btnshadow"))
        return palette.color(QPalette::Dark);
    // "window" and "windowtext" map to the palette's Base and Text roles, not to its Window roles.
    if (key == QLatin1String("window")) return palette.color(QPalette::Base);
    if (key == QLatin1String("windowtext")) return palette.color(QPalette::Text);
    // Any other name goes to QColor as a lowercased colour name or "#rrggbb" value; an unknown
    // name gives an invalid colour.
    return QColor(key);
}

Panel::Panel(QWidget* parent) : QFrame(parent) { updateMargins(); }

void Panel::setBevelWidth(int w) {
    // Negative widths are clamped to 0.
    bevelWidth_ = qMax(0, w);
    updateMargins();
    update();
}

void Panel::setBevelOuter(const QString& b) {
    // Lowercased so that "None" and "Lowered" match; any other value paints as raised.
    bevelOuter_ = b.toLower();
    updateMargins();
    update();
}

void Panel::setColor(const QString& c) {
    color_ = c;
    update();
}

void Panel::setCaption(const QString& c) {
    caption_ = c;
    update();
}

QColor Panel::fillColor() const {
    if (!color_.isEmpty()) {
        const QColor c = colorFromName(color_, palette());
        // An invalid colour falls back to the palette's window colour.
        if (c.isValid()) return c;
    }
    return palette().color(QPalette::Window);
}

void Panel::updateMargins() {
    // The contents margins equal the bevel's width, so children's contents and the caption stay
    // inside the bevel; "none" gives no margin.
    const int w = bevelOuter_ == QLatin1String("none") ? 0 : bevelWidth_;
    setContentsMargins(w, w, w, w);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), fillColor());
    if (bevelOuter_ != QLatin1String("none") && bevelWidth_ > 0)
        qDrawShadePanel(&p, rect(), palette(), bevelOuter_ == QLatin1String("lowered"), bevelWidth_);
    if (!caption_.isEmpty())
        style()->drawItemText(&p, contentsRect(), Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), caption_, foregroundRole());
}

// --- MonthCalendar ---

MonthCalendar::MonthCalendar(QWidget* parent) : QCalendarWidget(parent) {}

void MonthCalendar::setDate(const QDate& d) {
    setSelectedDate(d);
    // The page is turned as well, so the selected date's month is the one shown.
    setCurrentPage(d.year(), d.month());
}

// --- DateTimePicker ---

DateTimePicker::DateTimePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    const QString fmt = data::formatSettings().shortDateFormat;
    // Without a stored short date format, QDateEdit's own format stays.
    if (!fmt.isEmpty()) setDisplayFormat(fmt);
}

// --- Image ---

Image::Image(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Not scaled: the picture keeps its natural size.
    setScaledContents(false);
}

void Image::setPicture(const QString& path) {
    picture_ = path;
    // A file that cannot be read gives a null pixmap, so nothing is shown.
    setPixmap(QPixmap(path));
}

} // namespace controls
