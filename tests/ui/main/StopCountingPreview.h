#pragma once

#include "ui/main/SamplePreview.h"

// A preview that plays nothing and counts how often it was stopped.
class StopCountingPreview : public SamplePreview {
public:
    int stops = 0;
    void Audio_Play(const QString&) override {}
    void Audio_PlayAutoPlay(const QString&) override {}
    void Audio_Stop() override { ++stops; }
};
