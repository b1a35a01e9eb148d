// Head voltage settings of the parameter store.
#include "boardlink/store/CParamStore.h"

double CParamStore::GetVoltageCountPerHead() { return SettingIsOne("m_header_board_voltage_count") ? 4.0 : 1.0; }
