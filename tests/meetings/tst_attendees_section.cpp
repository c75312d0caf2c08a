// An attendee's name and e-mail line up as drawn, whatever the direction of the name's script.
#include "meetings/attendees_section.h"
#include "screen_support.h"
#include "support/fake_appearance.h"

#include <QImage>
#include <QTest>

namespace {

// The columns of `image` inside `area` where something other than `background` is drawn.
std::pair<int, int> inkColumns(const QImage &image, const QRect &area, QRgb background)
{
    // Both stay -1 when nothing is drawn in the area; the caller rejects that case through
    // nameStart >= 0.
    int first = -1;
    int last = -1;
    // Scans columns left to right, and one differing pixel marks a column as inked, with break
    // skipping the rest of that column. For example, ink in columns 12 to 80 gives {12, 80}.
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

class AttendeesSectionTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance{ColorScheme::light};

private Q_SLOTS:
    void nameAndEmailAlignTheSameWay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("left to right") << QStringLiteral("Dana Whitfield");
        // Right-to-left names: a label aligned by its script direction would start its ink at the
        // right edge while the e-mail starts at the left.
        QTest::newRow("Hebrew") << QStringLiteral("דנה כהן");
        QTest::newRow("Arabic") << QStringLiteral("ليلى حداد");
    }

    void nameAndEmailAlignTheSameWay()
    {
        QFETCH(QString, name);
        CalendarAttendee attendee;
        attendee.displayName = name;
        attendee.email = QStringLiteral("guest@contoso.example");
        auto *section = new AttendeesSection({attendee});
        ScreenWindow shown(section);
        settle();
        QWidget *nameLabel = shownChild(section, QStringLiteral("displayName"));
        QWidget *emailLabel = shownChild(section, QStringLiteral("email"));
        QVERIFY(nameLabel && emailLabel);
        const QImage image = shown.window.grab().toImage();
        // The bottom-right pixel of the window is taken as the background colour.
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        const auto inkOf = [&](QWidget *label) {
            // The label's rectangle is mapped into window coordinates because the image is a grab
            // of the whole window.
            return inkColumns(image, QRect(label->mapTo(&shown.window, QPoint(0, 0)), label->size()), background);
        };
        const auto [nameStart, nameEnd] = inkOf(nameLabel);
        const auto [emailStart, emailEnd] = inkOf(emailLabel);
        QVERIFY(nameStart >= 0 && emailStart >= 0);
        // Both start at the row's leading edge (within a glyph's side bearing).
        QVERIFY2(qAbs(nameStart - emailStart) <= 3,
                 qPrintable(QStringLiteral("name from %1 to %2, e-mail from %3 to %4")
                                .arg(nameStart)
                                .arg(nameEnd)
                                .arg(emailStart)
                                .arg(emailEnd)));
    }
};

QTEST_MAIN(AttendeesSectionTest)
#include "tst_attendees_section.moc"
