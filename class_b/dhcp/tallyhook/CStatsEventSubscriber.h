// class_b/dhcp/tallyhook/CStatsEventSubscriber.h
#pragma once
#include "class_a/extended/CISystemBusSubscriber.h"

namespace qel {

class CMasterController;

class CTallyhookTLS;
class CICommandQueueTask;

/// The counters task thread's listener for configuration changes; other events are ignored.
class CStatsEventSubscriber : public CISystemBusSubscriber {
public:
    CStatsEventSubscriber(CMasterController* controller, CICommandQueueTask* task,
                          CTallyhookTLS* tls);
    ~CStatsEventSubscriber() override;

    /// "config" refreshes the thread's configuration; a failure is reported and flushed.
    void onEvent(CGeneralPtr<CAppEvent> event) override;

private:
    CTallyhookTLS* _tls;
};

} // namespace qel
