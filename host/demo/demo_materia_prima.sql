-- Raw material and inputs of the demo orders, added after the plant: leftovers carried into
-- open deboning orders, a tracked receipt, hand-entered weighings of the running orders and
-- hand-added inputs on open sausage orders. Deterministic; cheap at any scale.
BEGIN;

-- Leftovers: every fifth open deboning order of "Boa Vista" gets a leftover line on the
-- leftover lot, dated as its raw material.
INSERT INTO tavro_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, sequencial_produto,
       codigo_unidade_medida, quantidade, data, situacao, usuario, id_procedencia, id_parametro_lote, data_abate, sif,
       observacao, sobra, ignora_pesagem_conferencia, ignora_leitura_etiqueta)
SELECT nextval('tavro_pcp.sq_ordem_producao'), x.id_tabela_pcp, 1, x.sequencial_produto, 'KG', 150 + x.id_tabela_pcp % 5 * 10,
       x.data, 'P', 'planejador', x.id_procedencia, 4, x.data_abate, x.sif, 'Sobra do dia anterior', 1, 1, 0
  FROM (SELECT DISTINCT ON (t.id_tabela_pcp) t.id_tabela_pcp, op.sequencial_produto, op.data, op.id_procedencia,
               op.data_abate, op.sif
          FROM tavro_pcp.tabela_pcp t
          JOIN tavro_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao
          JOIN tavro_pcp.ordem_producao op ON op.id_tabela_pcp = t.id_tabela_pcp AND coalesce(op.sobra, 0) = 0
         WHERE l.tipo_processo = 'D' AND t.codigo_empresa = 1 AND t.situacao = 'A' AND t.id_tabela_pcp % 5 = 0
           AND t.data_programacao IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM tavro_pcp.ordem_producao s WHERE s.id_tabela_pcp = t.id_tabela_pcp
                                                                    AND s.sobra = 1)
         ORDER BY t.id_tabela_pcp, op.id_ordem_producao) x
 ORDER BY x.id_tabela_pcp;

-- A receipt whose product is traced item by item, with one tracked item left to produce.
INSERT INTO tavro_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, id_entidade, data_recepcao,
       numero_nota_entrada, serie, certificado_sanitario, tipo_certificado, tipo_rastreabilidade, utiliza_rastreabilidade_abate)
SELECT coalesce(max(id_recepcao_produto), 0) + 1, 1,
       (SELECT min(id_entidade) FROM tavro_ven.entidade), current_date - 2, 90817, '1', 'GTA-55120', 'GT', 'P', 1
  FROM tavro_ven.recepcao_produto
HAVING NOT EXISTS (SELECT 1 FROM tavro_ven.recepcao_produto WHERE certificado_sanitario = 'GTA-55120');
INSERT INTO tavro_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, sequencial_produto, sif,
       documento, data_producao, data_validade, lote, ignorar_recepcao)
SELECT coalesce((SELECT max(id_recepcao_item_rastreado) FROM tavro_pcp.recepcao_item_rastreado), 0) + 1,
       r.id_recepcao_produto, 31, 4321, 'DOC-7781', current_date - 3, current_date + 30, 'L-0917', 0
  FROM tavro_ven.recepcao_produto r
 WHERE r.certificado_sanitario = 'GTA-55120'
   AND NOT EXISTS (SELECT 1 FROM tavro_pcp.recepcao_item_rastreado i WHERE i.documento = 'DOC-7781');

-- Hand-entered weighings: three carcasses on the raw material of each running deboning order
-- that has none yet, numbered after the line's other weighings.
INSERT INTO tavro_pec.pesagem_desossa (id_pesagem_desossa, id_especie_gado, id_ordem_producao, numero, peso, usuario,
       sequencial_produto, id_parametro_lote, data_movimento, forma_entrada)
SELECT (SELECT coalesce(max(id_pesagem_desossa), 0) FROM tavro_pec.pesagem_desossa)
           + row_number() OVER (ORDER BY op.id_ordem_producao, n),
       1, op.id_ordem_producao,
       (SELECT coalesce(max(d.numero), 0) FROM tavro_pec.pesagem_desossa d WHERE d.id_ordem_producao = op.id_ordem_producao) + n,
       120 + (op.id_ordem_producao + n) % 17, 'planejador', op.sequencial_produto, op.id_parametro_lote,
       t.data_programacao + make_interval(hours => 8 + n), 'M'
  FROM tavro_pcp.ordem_producao op
  JOIN tavro_pcp.tabela_pcp t ON t.id_tabela_pcp = op.id_tabela_pcp
  JOIN tavro_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao
  CROSS JOIN generate_series(1, 3) n
 WHERE l.tipo_processo = 'D' AND t.situacao = 'A' AND t.data_encerramento IS NULL AND coalesce(op.sobra, 0) = 0
   AND t.data_programacao BETWEEN current_date - 3 AND current_date
   AND NOT EXISTS (SELECT 1 FROM tavro_pec.pesagem_desossa d WHERE d.id_ordem_producao = op.id_ordem_producao
                                                              AND d.forma_entrada = 'M');

-- New weighings of the editor take keys after the demo's.
SELECT setval('tavro_pec.sq_pesagem_desossa', (SELECT coalesce(max(id_pesagem_desossa), 0) + 1 FROM tavro_pec.pesagem_desossa)::bigint);

COMMIT;
