#include "Colors_p.h"

#include <array>

namespace {

// The system colour indexes of the original system, in index order, mapped onto the
// palette roles that play the same part in Qt.
constexpr std::array<QPalette::ColorRole, 21> kSystemColorRoles = {
    QPalette::Button,           // scroll bar
    QPalette::Window,           // desktop background
    QPalette::Highlight,        // active caption
    QPalette::Mid,              // inactive caption
    QPalette::Window,           // menu
    QPalette::Base,             // window background
    QPalette::Shadow,           // window frame
    QPalette::WindowText,       // menu text
    QPalette::Text,             // window text
    QPalette::HighlightedText,  // caption text
    QPalette::Window,           // active border
    QPalette::Window,           // inactive border
    QPalette::Mid,              // application workspace
    QPalette::Highlight,        // highlight
    QPalette::HighlightedText,  // highlighted text
    QPalette::Button,           // button face
    QPalette::Dark,             // button shadow
    QPalette::PlaceholderText,  // grey text
    QPalette::ButtonText,       // button text
    QPalette::WindowText,       // inactive caption text
    QPalette::Light,            // button highlight
};

}  // namespace

QColor ToQColor(TColor color, const QPalette& palette) {
    if (color >= 0) {
        // The high byte selects palette modes on the original system; the low three
        // bytes are the colour either way.
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    }
    const std::int64_t index = -1 - static_cast<std::int64_t>(color);
    if (index < static_cast<std::int64_t>(kSystemColorRoles.size())) {
        const QColor role =
            palette.color(QPalette::Active, kSystemColorRoles[static_cast<size_t>(index)]);
        if (role.alpha() == 255) {
            return role;
        }
        // A colour of the original system is opaque. Qt gives some roles (grey text's
        // placeholder) half-transparent, which text without smoothing would draw at full
        // strength: they are taken as they look over the window's background.
        const QColor under = palette.color(QPalette::Active, QPalette::Window);
        const auto mix = [&](int over, int below) {
            return (over * role.alpha() + below * (255 - role.alpha()) + 127) / 255;
        };
        return QColor(mix(role.red(), under.red()), mix(role.green(), under.green()),
                      mix(role.blue(), under.blue()));
    }
    return QColor(Qt::black);
}
