-- Mother orders take the family their members share: a planner can then add orders of that
-- family and day to them, and an offal line's mother lists the day's slaughter schedule.
UPDATE tavro_pcp.tabela_pcp_mae m
   SET id_familia = f.id_familia
  FROM (SELECT id_tabela_pcp_mae, min(id_familia) AS id_familia
          FROM tavro_pcp.tabela_pcp
         WHERE id_tabela_pcp_mae IS NOT NULL
         GROUP BY id_tabela_pcp_mae
        HAVING count(DISTINCT id_familia) = 1 AND count(id_familia) = count(*)) f
 WHERE f.id_tabela_pcp_mae = m.id_tabela_pcp_mae
   AND m.id_familia IS NULL;
