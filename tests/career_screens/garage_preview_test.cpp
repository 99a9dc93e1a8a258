#include "career_screens/garage_preview.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/career_screens/garage_screen_fixture.h"
#include "views/showroom_view.h"

namespace {

// The preview over a garage showroom of the small car; the car model's look tells which record
// state the showroom car was last built from.
class GaragePreviewTest : public career_testing::GarageScreenTest {
protected:
    void SetUp() override {
        GarageScreenTest::SetUp();
        settings.gameFolder = game.write(dir).string();
        writeViewArchives();
        slot = addCar(300);
        view = std::make_unique<play::ShowroomView>(device, settings.gameFolder, false, play::ShowroomView::Garage,
                                                    "alpha", game::career::recordLook(car(), *tables.data));
        preview.career = career.get();
        preview.slot = slot;
        preview.view = view.get();
    }
    game::career::CarRecord& car() { return career->state.garage[static_cast<std::size_t>(slot)]; }
    float shownTint() const { return view->car->look->windowTint; }

    int slot = -1;
    std::unique_ptr<play::ShowroomView> view;
    tarnvale::GaragePreview preview;
};

TEST_F(GaragePreviewTest, RebuildsFromTheRecordAtMostEveryTenthOfASecond) {
    car().tintLevel = 20;
    preview.pending = true;
    preview.build();  // a fresh preview has waited long enough
    EXPECT_FLOAT_EQ(shownTint(), 0.2f);
    EXPECT_FALSE(preview.pending);
    EXPECT_EQ(preview.sinceBuild, 0.0f);

    // A change 0.05 s later waits; the frame that brings the time to 0.1 s shows the latest record.
    car().tintLevel = 40;
    preview.pending = true;
    preview.sinceBuild = 0.05f;
    preview.build();
    EXPECT_FLOAT_EQ(shownTint(), 0.2f);
    EXPECT_TRUE(preview.pending);
    car().tintLevel = 60;
    preview.sinceBuild += 0.05f;
    preview.build();
    EXPECT_FLOAT_EQ(shownTint(), 0.6f);
    EXPECT_FALSE(preview.pending);

    // Nothing pending: no rebuild however long it has been.
    car().tintLevel = 80;
    preview.sinceBuild = 5;
    preview.build();
    EXPECT_FLOAT_EQ(shownTint(), 0.6f);
}

TEST_F(GaragePreviewTest, WithoutViewCareerOrCarTheRebuildStaysPending) {
    struct Case {
        const char* what;
        void (*unset)(tarnvale::GaragePreview&);
    };
    const Case cases[] = {
        {"no view", [](tarnvale::GaragePreview& p) { p.view = nullptr; }},
        {"no career", [](tarnvale::GaragePreview& p) { p.career = nullptr; }},
        {"no car", [](tarnvale::GaragePreview& p) { p.slot = -1; }},
        {"a slot past the garage", [](tarnvale::GaragePreview& p) { p.slot = 7; }},
    };
    const float before = shownTint();
    car().tintLevel = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tarnvale::GaragePreview unbound = preview;
        c.unset(unbound);
        unbound.pending = true;
        unbound.build();
        EXPECT_TRUE(unbound.pending);
    }
    EXPECT_FLOAT_EQ(shownTint(), before);
}

}  // namespace
