-- Berths the payload again on the first latch group: panel A6's five retention latch switches at LATCH
-- until all five latches report latched, then back to OFF. Saves "PayloadBayBerthed.scn" and pictures
-- panel A6's talkbacks. Written for the bay opened by PayloadBayOpen.lua.
local orbiter = vessel.get_focusinterface()
if orbiter == nil then error("the payload-bay job needs a focus vessel") end
if not vc_position(9) then error("the RMS work station cannot be loaded") end

local A6 = 500
local function latch_u(j) return 0.651142 - (j - 1) * 0.0735828 + 0.0297 end
local LATCH_BOTTOM = 0.9186
local function line(bundle, n) return (select(n + 1, orbiter:read_discrete(bundle))) or 0 end
local function set(v) return v > 4.7 end

wait(1)  -- the latch group reports a payload in reach from its first step on
local ready = true
for j = 0, 4 do ready = ready and set(line("LATCH0_STATE", 3 * j + 2)) end
if not ready then error("the payload is not in reach of the first latch group") end
for j = 1, 5 do vc_click(A6, latch_u(j), LATCH_BOTTOM) end
local waited = 0
while true do
  local all = true
  for j = 0, 4 do all = all and set(line("LATCH0_STATE", 3 * j)) end
  if all then break end
  if waited >= 40 then error("the latches did not close within 40 s") end
  wait(1)
  waited = waited + 1
end
log(string.format("PayloadBay: payload latched at %.1f s", simt()))
for j = 1, 5 do vc_click(A6, latch_u(j), 0.8632) end
wait(1)
for j = 1, 5 do snapshot("vc:" .. (529 + j), "a6-latch" .. j .. ".png") end
save("PayloadBayBerthed.scn")
