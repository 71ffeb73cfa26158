#include "YearCalDesignerPlugin.h"

#include <QIcon>

#include "YearCal.h"

YearCalDesignerPlugin::YearCalDesignerPlugin(QObject* parent) : QObject(parent) {}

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

void YearCalDesignerPlugin::initialize(QDesignerFormEditorInterface*) {
    initialized_ = true;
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
