-- The orbit pages on the forward display units (Scenarios/Orvex/PostInsertion.scn): PNGs of the
-- OMS 1 and OMS 2 MNVR EXEC pages (major modes 104, 105) on CRT1, of the orbit autopilot's UNIV PTG page
-- (the base display of major mode 201) on CRT1, and of its DAP CONFIG page (SPEC 20, typed on the left
-- keyboard, whose display processor 3 drives CRT3). The screens show the units' pages in the orbiter's
-- "CRT" MFD mode; the files go into the run directory.
local crt = require("Scripts.Orvex.CRTKeyboard")
local type_keys = crt.type_keys

-- At the commander's seat, where the run starts, units 0..6, 8 and 9 take MFDs 0..8 in id order:
-- CRT1 (unit 4) is MFD 4, CRT3 (unit 6) MFD 6.
local CRT1, CRT3 = 4, 6

wait(0)  -- the first frame loads the cockpit position and binds the units to their MFDs
for _, mfd in ipairs({CRT1, CRT3}) do
  if not mfd_mode(mfd, "CRT") then error("no CRT mode on MFD " .. mfd) end
end

local function shoot(mfd, file)
  if not snapshot("mfd:" .. mfd, file) then error("snapshot " .. file .. " not written") end
  log("Orbit pages: " .. file)
end

shoot(CRT1, "oms1-mnvr.png")
type_keys("OPS 105 PRO")
wait(1)
shoot(CRT1, "oms2-mnvr.png")
type_keys("OPS 106 PRO")
wait(1)
type_keys("OPS 201 PRO")
wait(1)
shoot(CRT1, "univ-ptg.png")
type_keys("SPEC 20 PRO")
wait(1)
shoot(CRT3, "dap-config.png")
