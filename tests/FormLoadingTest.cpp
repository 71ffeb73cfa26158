#include <gtest/gtest.h>

#include "Form.h"
#include "PublishedProperties.h"
#include "YearCal.h"

// The loader's last step: what a control still inherits, it takes from its window.
TEST(FormLoading, ControlsTakeTheValuesTheyStillInheritFromTheirWindow) {
    TForm form;
    form.setProperty("Font.Name", "Liberation Serif");
    form.setProperty("Font.Height", -17);
    form.SetShowHint(true);
    auto* inheriting = new TVkYearCal(&form);
    auto* ownFont = new TVkYearCal(&form);
    ownFont->setProperty("Font.Name", "Arial");
    ownFont->setProperty("Font.Height", -11);
    ownFont->SetShowHint(false);
    form.Loaded();

    EXPECT_TRUE(inheriting->ShowHint());
    EXPECT_TRUE(inheriting->ParentShowHint());
    EXPECT_EQ(inheriting->Font()->Name(), "Liberation Serif");
    EXPECT_EQ(inheriting->Font()->Height(), -17);
    EXPECT_TRUE(inheriting->ParentFont());
    // Taken values are still the parent's: a form description does not store them.
    const QStringList stored = StoredProperties(*inheriting);
    EXPECT_FALSE(stored.contains("Font"));
    EXPECT_FALSE(stored.contains("ShowHint"));

    EXPECT_FALSE(ownFont->ShowHint());
    EXPECT_EQ(ownFont->Font()->Name(), "Arial");
    EXPECT_EQ(ownFont->Font()->Height(), -11);
    EXPECT_FALSE(ownFont->ParentFont());
}
