// The career's phone pages inside the front end, over the real phone family on a career game
// built in code: what each page's outcome opens, closes or shows.
#include <gtest/gtest.h>

#include <string>

#include "career/advice.h"
#include "career/career_phone.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/career_screens/garage_screen_fixture.h"

namespace {

using frontend::UiCode;
using game::career::CareerPhone;
using menu_testing::menuElement;

const char* const kPhonePagesFlow = R"(
[window.hub]
kind = "menu"
[window.cmsmobilephone]
kind = "menu"
[window.cmsmobilephonecontacts]
kind = "menu"
[window.cmsmobilephonemenu]
kind = "menu"
[window.cmsmobilechoose]
kind = "menu"
[message.career_phone_nocash]
text = "no cash"
[message.career_phone_buy]
text = "buy"
)";

class FrontEndPagesTest : public career_testing::FrontEndCareerFixture<career_testing::GarageScreenTest> {
protected:
    void SetUp() override {
        FrontEndCareerFixture::SetUp();
        tables.data->phonePrices = {0, 500, 1000};
        layout("hub", {menuElement("MENU", {"back"})});
        layout("cmsmobilephone", testing_support::phoneFaceLayout().elements);
        layout("cmsmobilephonecontacts", testing_support::phoneContactsLayout().elements);
        layout("cmsmobilephonemenu", testing_support::phoneAnswersLayout().elements);
        layout("cmsmobilechoose", testing_support::phoneChooseLayout(8).elements);
    }

    // The front end on "hub" with the fixture's career handed to the career's screens.
    game::career::Career& startPages(const char* flow) {
        start(flow, "hub");
        glue->hub.career = std::move(career);
        return open();
    }
    void endPages() {
        career = std::move(glue->hub.career);
        frontEnd.reset();
    }
    // Opens `page` over the hub the way the phone's moves open it.
    void openOver(const std::string& page) {
        frontEnd->navigator_.request(frontend::Navigator::Move::Open, page);
        steps(2);
    }
};

TEST_F(FrontEndPagesTest, PhonePagesOpenTheirNextPageCloseOrAskToBuy) {
    enum Phone { kByPlayer, kRingingIn };
    struct Case {
        const char* name;
        const char* kind;
        const char* page;
        Phone phone;
        int row;  // the phone model chosen on the choosing page
        int money;
        UiCode code;
        const char* top;
        const char* message;
    };
    const Case cases[] = {
        {"hanging up", "careerphone", "cmsmobilephone", kByPlayer, 0, 0, UiCode::Back, "hub", ""},
        {"answering", "careerphone", "cmsmobilephone", kRingingIn, 0, 0, UiCode::Select, "cmsmobilephonemenu", ""},
        {"choosing a phone", "careerphonecontacts", "cmsmobilephonecontacts", kByPlayer, 0, 0, UiCode::Select2,
         "cmsmobilechoose", ""},
        {"leaving the contacts", "careerphonecontacts", "cmsmobilephonecontacts", kByPlayer, 0, 0, UiCode::Back, "hub",
         ""},
        {"leaving the choice", "choosephone", "cmsmobilechoose", kByPlayer, 2, 5000, UiCode::Back, "hub", ""},
        {"the phone owned", "choosephone", "cmsmobilechoose", kByPlayer, 0, 5000, UiCode::Select, "hub", ""},
        {"a phone too dear", "choosephone", "cmsmobilechoose", kByPlayer, 2, 999, UiCode::Select, "cmsmobilechoose",
         "career_phone_nocash"},
        {"a phone afforded", "choosephone", "cmsmobilechoose", kByPlayer, 2, 1000, UiCode::Select, "cmsmobilechoose",
         "career_phone_buy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::career::Career& bound = startPages(kPhonePagesFlow);
        bound.state.player.money = c.money;
        bound.state.phoneModel = 0;
        bound.adviceKind = 7;  // the advice waits for the phone to close
        glue->phone.use(&bound, glue->hub.careerSerial);
        if (c.phone == kByPlayer) {
            glue->phone.openByPlayer();
        } else {
            game::career::PhoneCall call;
            call.caller = "Leader 2";
            call.text = "hello";
            glue->phone.phone->post(call);
            glue->phone.phone->wait = 0;
            for (int i = 0; i < 600 && !glue->phone.deliver(front_end_testing::kMenuStep, "careerhub"); ++i) {
            }
            ASSERT_EQ(glue->phone.phone->state, CareerPhone::ringingIn);
        }
        openOver(c.page);
        ASSERT_EQ(top(), c.page);
        play::FrontEndWindow& page = frontEnd->window(c.page);
        if (std::string(c.kind) == "choosephone")
            page.menus->find("MOBILENAMES")->select(c.row);
        glue->step(*frontEnd, 4, c.page, c.kind, page, c.code, front_end_testing::kMenuStep);
        EXPECT_EQ(shownMessage(), c.message);
        steps(2);
        EXPECT_EQ(top(), c.top);
        // Only the phone's own close hands the advice on.
        const bool phoneClosed = std::string(c.kind) == "careerphone" && std::string(c.top) == "hub";
        EXPECT_EQ(bound.adviceKind == game::career::kNoAdvice, phoneClosed);
        endPages();
    }
}

}  // namespace
