/*
 * Checks the error report in its two forms: the readable text and the form body that carries this
 * text in percent-encoded shape. One sample report feeds the tests, with only the description or
 * the mail varied. Expected values are spelled out in full, so a change to a label, a line break
 * or the field order shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "upkeep/core/ErrorReport.h"

namespace kalvora {
namespace {

// The description is the parameter because it is the field in which line breaks vary.
ErrorReport SampleReport(const std::string& description) {
  ErrorReport report;
  report.userName = "Иван";
  report.userMail = "ivan@example.org";
  report.description = description;
  report.errorText = "Проверка: ошибка";
  report.errorClass = "kalvora::EForcedError";
  report.searchText = "kalvora:forceerror";
  return report;
}

// The description counts as one of the nine, although its own break spreads it over two lines.
// Fields are joined by CR LF with none after the last, so the text ends with the version number.
TEST(ErrorReport, TextIsNineLinesJoinedByCrLf) {
  const std::string expected =
      "Имя пользователя - Иван\r\n"
      "Почта пользователя - ivan@example.org\r\n"
      "Комментарии пользователя:\r\n"
      "Нажал поиск\r\nи всё\r\n"
      "-----------------------------\r\n"
      "Текст Ошибки - Проверка: ошибка\r\n"
      "Клас ошибки - kalvora::EForcedError\r\n"
      "Поисковый запрос - kalvora:forceerror\r\n"
      "Версия программы - 2";
  // However the edit gave the line break, the report holds CR LF.
  for (const char* description :
       {"Нажал поиск\nи всё", "Нажал поиск\r\nи всё", "Нажал поиск\rи всё"}) {
    EXPECT_EQ(ReportText(SampleReport(description)), expected);
  }
}

// The label keeps its trailing space and the line is not dropped, so the position of later lines
// does not depend on whether a mail was given.
TEST(ErrorReport, EmptyMailLeavesItsLineBare) {
  ErrorReport report = SampleReport("0123456789");
  report.userMail.clear();
  EXPECT_NE(ReportText(report).find("\r\nПочта пользователя - \r\nКомментарии"), std::string::npos);
}

// Space becomes a plus sign, and other characters outside letters, digits and "*-._" become one
// upper-case escape per UTF-8 byte. The Cyrillic and accented letters take two bytes each and so
// give two escapes. The tilde is escaped too.
TEST(ErrorReport, FormEncodingKeepsOnlyTheSafeCharacters) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09*-._", "AZaz09*-._"},
      {"a b", "a+b"},
      {"~!@\t+%/=&", "%7E%21%40%09%2B%25%2F%3D%26"},
      {"\r\n", "%0D%0A"},
      {"é", "%C3%A9"},
      {"Ёж", "%D0%81%D0%B6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormEncode(c.text), c.encoded) << c.text;
  }
}

// Only the values are encoded; the ampersands and equals signs between the fields stay plain. The
// bare line feed in the description arrives as %0D%0A, which shows that line breaks are unified
// before encoding.
TEST(ErrorReport, FormBodyByteForByte) {
  const std::string expected =
      "jkd498=1&jkd428=1&f1=reports%40maker.example&f2=kalvora%3A%3AEForcedError&f3="
      "%D0%98%D0%BC%D1%8F+%D0%BF%D0%BE%D0%BB%D1%8C%D0%B7%D0%BE%D0%B2%D0%B0%D1%82%D0%B5%D0%BB%D1%8F+"
      "-+"
      "%D0%98%D0%B2%D0%B0%D0%BD%0D%0A"
      "%D0%9F%D0%BE%D1%87%D1%82%D0%B0+%D0%BF%D0%BE%D0%BB%D1%8C%D0%B7%D0%BE%D0%B2%D0%B0%D1%82%D0%B5%"
      "D0%BB%D1%8F+-+"
      "ivan%40example.org%0D%0A"
      "%D0%9A%D0%BE%D0%BC%D0%BC%D0%B5%D0%BD%D1%82%D0%B0%D1%80%D0%B8%D0%B8+"
      "%D0%BF%D0%BE%D0%BB%D1%8C%D0%B7%D0%BE%D0%B2%D0%B0%D1%82%D0%B5%D0%BB%D1%8F%3A%0D%0A"
      "%D0%9D%D0%B0%D0%B6%D0%B0%D0%BB+%D0%BF%D0%BE%D0%B8%D1%81%D0%BA%0D%0A%D0%B8+%D0%B2%D1%81%D1%"
      "91%0D%0A"
      "-----------------------------%0D%0A"
      "%D0%A2%D0%B5%D0%BA%D1%81%D1%82+%D0%9E%D1%88%D0%B8%D0%B1%D0%BA%D0%B8+-+"
      "%D0%9F%D1%80%D0%BE%D0%B2%D0%B5%D1%80%D0%BA%D0%B0%3A+%D0%BE%D1%88%D0%B8%D0%B1%D0%BA%D0%B0%0D%"
      "0A"
      "%D0%9A%D0%BB%D0%B0%D1%81+%D0%BE%D1%88%D0%B8%D0%B1%D0%BA%D0%B8+-+kalvora%3A%3AEForcedError%"
      "0D%0A"
      "%D0%9F%D0%BE%D0%B8%D1%81%D0%BA%D0%BE%D0%B2%D1%8B%D0%B9+%D0%B7%D0%B0%D0%BF%D1%80%D0%BE%D1%81+"
      "-+"
      "kalvora%3Aforceerror%0D%0A"
      "%D0%92%D0%B5%D1%80%D1%81%D0%B8%D1%8F+%D0%BF%D1%80%D0%BE%D0%B3%D1%80%D0%B0%D0%BC%D0%BC%D1%8B+"
      "-+2"
      "&id=1&a=1&o=1&_wi=1";
  EXPECT_EQ(ReportFormBody("reports@maker.example", SampleReport("Нажал поиск\nи всё")), expected);
}

}  // namespace
}  // namespace kalvora
