#pragma once

#include "DateUtils.h"
#include "Form.h"
#include "YearCal.h"
#include "ui_Unit1.h"

// The demonstration window: the calendar at the top left and, along the bottom, a panel
// of buttons that each change one calendar property, and a label with the date of the
// day last clicked. The controls are the fields that the form description declares.
class TForm1 : public TForm, public Ui_TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* owner = nullptr);

public slots:
    // Qt's clicked() carries no sender, and no handler needs one.
    void Button1Click();
    void Button2Click();
    void Button4Click();
    void Button3Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button16Click();
    void Button15Click();
    void Button14Click();
    void Button13Click();
    void VkYearCal1Click(TObject* Sender, TDateTime SelectedDate);
    void Button17Click();
};

// The window, stored here before its constructor runs.
extern TForm1* Form1;
