#include "YearCalDesignerPlugin.h"

#include <QDebug>
#include <QIcon>

#include "ErrorReporting.h"
#include "YearCal.h"

YearCalDesignerPlugin::YearCalDesignerPlugin(QObject* parent) : QObject(parent) {}

YearCalDesignerPlugin::~YearCalDesignerPlugin() {
    // The receiver is code of this plugin, which may be unloaded after it.
    if (routesErrors_) {
        ErrorReporting::SetReceiver({});
    }
}

QString YearCalDesignerPlugin::name() const {
    return QStringLiteral("TVkYearCal");
}

QString YearCalDesignerPlugin::group() const {
    return QStringLiteral("Year Calendar");
}

QString YearCalDesignerPlugin::toolTip() const {
    return QStringLiteral("Year calendar: the twelve months of one year");
}

QString YearCalDesignerPlugin::whatsThis() const {
    return QStringLiteral(
        "Shows the twelve months of one year as a grid of month blocks, sizes itself to its "
        "content and reports the day the user clicks through OnClick and its other events.");
}

QString YearCalDesignerPlugin::includeFile() const {
    return QStringLiteral("yearcal/YearCal.h");
}

QIcon YearCalDesignerPlugin::icon() const {
    return QIcon(QStringLiteral(":/yearcal-designer/yearcal.png"));
}

bool YearCalDesignerPlugin::isContainer() const {
    return false;
}

QWidget* YearCalDesignerPlugin::createWidget(QWidget* parent) {
    return new TVkYearCal(parent);
}

bool YearCalDesignerPlugin::isInitialized() const {
    return initialized_;
}

void YearCalDesignerPlugin::initialize(QDesignerFormEditorInterface* core) {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    // Only Designer hands over its form editor; a program that loads the plugin through
    // QUiLoader keeps its own reporting. In Designer's form editor a calendar paints
    // whatever Year the form holds, and an application-modal error dialog there would
    // stop the editing: the messages go where Designer's own warnings go, with the prefix
    // by which Designer shows them in its non-modal message window.
    if (core != nullptr) {
        ErrorReporting::SetReceiver([](const QString& message) {
            qWarning().noquote() << QStringLiteral("Designer: TVkYearCal: %1").arg(message);
        });
        routesErrors_ = true;
    }
}

QString YearCalDesignerPlugin::domXml() const {
    // The font's parts start as a new calendar's font, so they are there to edit among
    // the dynamic properties.
    return QStringLiteral(R"(<ui language="c++" displayname="Year calendar">
 <widget class="TVkYearCal" name="yearCal">
  <property name="Font.Color" stdset="0">
   <number>-9</number>
  </property>
  <property name="Font.Height" stdset="0">
   <number>-13</number>
  </property>
  <property name="Font.Name" stdset="0">
   <string notr="true">System</string>
  </property>
  <property name="Font.Style" stdset="0">
   <number>0</number>
  </property>
 </widget>
 <customwidgets>
  <customwidget>
   <class>TVkYearCal</class>
   <extends>QWidget</extends>
   <header>yearcal/YearCal.h</header>
  </customwidget>
 </customwidgets>
</ui>
)");
}
