#pragma once
// The product record the about, language, update and system-information windows show.

#include <chrono>

#include "platform/app_data.h"

namespace brv::test {

inline TAppData SampleApp() {
  TAppData app;
  app.ProductName = u"Brenvolta";
  app.Title = u"Brenvolta v 3.05";
  app.Build = 7;
  app.HomePageUrl = u"https://www.brenvolta.example/";
  app.SupportEmail = u"support@brenvolta.example";
  app.FileDate = std::chrono::system_clock::now();
  return app;
}

}  // namespace brv::test
