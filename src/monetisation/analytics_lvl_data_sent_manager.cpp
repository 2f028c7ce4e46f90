#include "monetisation/analytics_lvl_data_sent_manager.h"

void Analytics_LVL_Data_sent_Manager::OnCreate() {
    Instance = this;
}

// Nothing is sent: the hook exists so that callers keep reporting at the right moments and a
// report can be added here without touching them.
void Analytics_LVL_Data_sent_Manager::Corvel_LVL_Start_Data_Sent(int32_t /*LVL*/) {}
