-- The orbiter's CRT keyboards for crew jobs: keys by their labels, clicked at their centres.
--   local crt = require("Scripts.Orvex.CRTKeyboard")
--   crt.type_keys("OPS 105 PRO")         -- the left keyboard
--   crt.type_keys("ITEM 22 EXEC", area)  -- another keyboard's cockpit area
local M = {}

--! The left keyboard's cockpit area.
M.LEFT = 290

-- The key field, top row first, as the crew sees it.
M.layout = {
  {"", "", "", ""},
  {"", "A", "B", "C"},
  {"", "D", "E", "F"},
  {"ITEM", "1", "2", "3"},
  {"EXEC", "4", "5", "6"},
  {"OPS", "7", "8", "9"},
  {"SPEC", "-", "0", "+"},
  {"RESUME", "CLEAR", ".", "PRO"},
}

local function place(label)
  for row, keys in ipairs(M.layout) do
    for column, key in ipairs(keys) do
      if key ~= "" and key == label then return row, column end
    end
  end
  return nil
end

--! One key by its label.
function M.press(label, area)
  local row, column = place(label)
  if row == nil then error("no key " .. label) end
  vc_click(area or M.LEFT, (column - 0.5) / 4, (row - 0.5) / 8)
end

--! Blank-separated words: a key label is that key, any other word one key per character.
function M.type_keys(text, area)
  for word in string.gmatch(text, "%S+") do
    if place(word) then
      M.press(word, area)
    else
      for c in string.gmatch(word, ".") do M.press(c, area) end
    end
  end
end

return M
