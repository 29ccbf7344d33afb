-- The crew's OMS 2 burn on the left CRT keyboard (Scenarios/Orvex/PostInsertion.scn): OPS 105, the
-- burn on the OMS 2 MNVR EXEC page (TIG 000/00:41:12, a prograde 207 ft/s that circularises the
-- orbit at its 163 nmi apogee), LOAD, MNVR to the burn attitude, and EXEC 14 s before TIG. The job
-- ends three minutes after TIG, once the engines have cut off.
local crt = require("Scripts.Orvex.CRTKeyboard")
local type_keys = crt.type_keys
local tig = 41 * 60 + 12  -- [s] MET

wait(1)
local orbiter = vessel.get_focusinterface()
if orbiter == nil then
  error("the OMS 2 job needs the orbiter as focus vessel")
end
-- The mission elapsed time as the orbiter reports it to the runner; a host without that report
-- gives the scenario's MET at load (its MTU block) plus the simulation time.
local met_at_load = 2224.78
local function met()
  local t = nil
  if orbiter.get_value ~= nil then t = orbiter:get_value("met_s") end
  if type(t) ~= "number" then t = met_at_load + simt() end
  return t
end

type_keys("OPS 105 PRO")
wait(1)
type_keys("ITEM 10 +0 +0 +41 +12 EXEC")
type_keys("ITEM 19 +207 EXEC")
type_keys("ITEM 22 EXEC")
type_keys("ITEM 27 EXEC")
log(string.format("OMS 2 job: burn loaded for TIG 000/00:41:12 at MET %.2f s", met()))

-- EXEC is taken within 15 s of TIG.
wait(math.max(0, tig - 14 - met()))
type_keys("EXEC")
log(string.format("OMS 2 job: EXEC at MET %.2f s", met()))
wait(math.max(0, tig + 180 - met()))
