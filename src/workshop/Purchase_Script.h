// The workshop's skin shop. Tapping a skin looks at it: an owned skin becomes the selected one at
// once, one not yet owned shows its price and the buy button. Skins are numbered from 1; every
// array here is indexed by number - 1. The selected skin adds 5 money per skin number to every
// zombie cut.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/services/render.h"
#include "platform/services/ui.h"

class Purchase_Script final : public pw::Behaviour {
    PW_COMPONENT(Purchase_Script)
public:
    static inline pw::Ref<Purchase_Script> instance;
    // editor-set
    std::vector<pw::Ref<pw::RawImage>> Item_RawImg;           // the skin slots of the panel
    std::vector<pw::TextureName> All_Skin_Img;                // picture i goes in slot i
    std::vector<pw::Ref<pw::SceneObject>> Selected_Glow_Obj;  // one highlight per skin
    pw::Ref<pw::SceneObject> Not_Enough_Can;                  // the not-enough-money dialog
    pw::Ref<pw::SceneObject> Buy_BTN_Obj;
    pw::Ref<pw::TextLabel> BuyPrice_TXT;
    std::vector<int32_t> BuyPrice_Value_SKIN;  // price per skin
    pw::Ref<pw::ParticleEffect> Particle_Obj;  // played on a purchase
    // working
    int32_t TEMP_Total_Count = 0;
    int32_t TEMP_Random = 0;
    bool Free_Unlock = false;
    int32_t TEMP_SELECT = 1;  // the skin being looked at

    void Fields(pw::FieldVisitor& v) override;

    void OnStart() override;

    void BT_Item_Select(int32_t val);
    void BT_Knifobj_Purchase_Click();
    void BT_Button_Click_Sound();

private:
    void Check_Buy_Or_Not();
    void BT_BUY_Done_Sound();
    // The price of skin `number`, or false (and one log line) when the panel has none for it.
    bool PriceOf(int32_t number, int32_t& price) const;
};
